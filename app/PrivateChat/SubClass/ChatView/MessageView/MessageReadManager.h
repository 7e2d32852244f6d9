#pragma once

#include "MessageModel.h"
#include "kit/ui/Forward.h"
#include "kit/ui/PhotoBrowser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <variant>

// Serves the conversation screen: shows pictures full screen in the photo browser, and
// keeps the voice playing state (which voice message plays, each model's playing flag,
// and the played flag, also written into the message's extension so that it survives a
// restart). The sound itself is played and stopped by the device services.
class MessageReadManager : public QObject, public kit::PhotoBrowserDelegate {
    Q_OBJECT
public:
    // A picture at hand, a web address, or a local file's path.
    using Picture = std::variant<kit::Image, QUrl, QString>;
    // The previously playing and the now playing voice model, each possibly none.
    using UpdateViewCompletion =
        std::function<void(const MessageModelPtr& prev, const MessageModelPtr& current)>;

    static MessageReadManager& defaultManager();

    kit::PhotoBrowser* photoBrowser();
    // Hosts the browser when it is shown; fetching it makes the browser reload its data.
    kit::NavigationController* photoNavigationController();
    const QList<kit::BrowserPhotoPtr>& photos() const { return m_photos; }
    kit::Window* keyWindow();
    MessageModelPtr audioMessageModel() const { return m_audioMessageModel; }

    // Offers the pictures to the browser and presents it from the key window's root; an
    // empty list presents nothing.
    void showBrowserWithImages(const QList<Picture>& imageArray);

    int numberOfPhotosInPhotoBrowser(kit::PhotoBrowser* browser) override;
    kit::BrowserPhotoPtr photoBrowser(kit::PhotoBrowser* browser, int index) override;

    // A tap on a voice message: YES when the caller is to start playing it; a tap on the
    // one playing stops the sound and answers NO. Other kinds change nothing.
    bool prepareMessageAudioModel(const MessageModelPtr& messageModel, UpdateViewCompletion updateCompletion);
    // Playback ended: the model that was playing, or none.
    MessageModelPtr stopMessageAudioModel();

private:
    MessageReadManager() = default;

    QPointer<kit::PhotoBrowser> m_photoBrowser;
    QPointer<kit::NavigationController> m_photoNavigationController;
    QList<kit::BrowserPhotoPtr> m_photos;
    QPointer<kit::Window> m_keyWindow;
    MessageModelPtr m_audioMessageModel;
};
