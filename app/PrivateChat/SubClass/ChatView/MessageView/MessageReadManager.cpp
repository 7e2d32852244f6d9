/*
 * Feeds the shared photo browser and tracks which voice message plays. showBrowserWithImages fills
 * m_photos and then fetches the navigation controller, whose getter makes the browser reload; the
 * browser asks for the count and the photos through the delegate methods. On the voice side
 * m_audioMessageModel carries the playing model from one tap to the next, and
 * stopMessageAudioModel clears it when playback ends.
 */
#include "MessageReadManager.h"

#include "MessageModelManager.h"

#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <QJsonObject>

namespace {

// Compared with MessageModel::type, which modelWithMessage takes from the body's kind.
constexpr qint64 kVoiceType = 5;

kit::BrowserPhotoPtr photoOf(const MessageReadManager::Picture& picture)
{
    if (const auto* image = std::get_if<kit::Image>(&picture))
        return kit::BrowserPhoto::photoWithImage(*image);
    if (const auto* url = std::get_if<QUrl>(&picture))
        return kit::BrowserPhoto::photoWithURL(*url);
    return kit::BrowserPhoto::photoWithFilePath(std::get<QString>(picture));
}

}  // namespace

MessageReadManager& MessageReadManager::defaultManager()
{
    // Never deleted, so neither the manager nor the browser it holds is torn down among the static
    // objects at exit.
    static MessageReadManager* const shared = new MessageReadManager;
    return *shared;
}

kit::PhotoBrowser* MessageReadManager::photoBrowser()
{
    // The QPointer reads as null once the browser is destroyed elsewhere, and the next call then
    // builds and configures a new one.
    if (!m_photoBrowser) {
        m_photoBrowser = new kit::PhotoBrowser(this);
        m_photoBrowser->setDisplayActionButton(false);
        m_photoBrowser->setDisplayNavArrows(true);
        m_photoBrowser->setDisplaySelectionButtons(false);
        m_photoBrowser->setAlwaysShowControls(false);
        m_photoBrowser->setZoomPhotosToFill(true);
        m_photoBrowser->setEnableGrid(false);
        m_photoBrowser->setStartOnGrid(false);
        m_photoBrowser->setCurrentPhotoIndex(0);
    }
    return m_photoBrowser;
}

kit::NavigationController* MessageReadManager::photoNavigationController()
{
    if (!m_photoNavigationController) {
        // Owned here, so a dismissal never frees it: it lives as long as the process.
        m_photoNavigationController = new kit::NavigationController(photoBrowser(), this);
        m_photoNavigationController->setModalTransitionStyle(kit::ModalTransitionStyleCrossDissolve);
    }
    // The same browser serves each showing, so it has to drop what it loaded from the former
    // m_photos.
    photoBrowser()->reloadData();
    return m_photoNavigationController;
}

kit::Window* MessageReadManager::keyWindow()
{
    // The window found is kept as long as it lives; the application is asked again only when none
    // is held.
    if (!m_keyWindow)
        m_keyWindow = kit::Application::sharedApplication().keyWindow();
    return m_keyWindow;
}

void MessageReadManager::showBrowserWithImages(const QList<Picture>& imageArray)
{
    // Nothing to show: presenting would bring back the pictures of an earlier call.
    if (imageArray.isEmpty())
        return;
    QList<kit::BrowserPhotoPtr> photos;
    for (const Picture& picture : imageArray)
        photos << photoOf(picture);
    // Has to be set before photoNavigationController() is called below, because that call reloads
    // the browser from m_photos.
    m_photos = photos;
    kit::Window* window = keyWindow();
    kit::ViewController* root = window ? window->rootViewController() : nullptr;
    if (root)
        root->presentViewController(photoNavigationController(), true);
}

int MessageReadManager::numberOfPhotosInPhotoBrowser(kit::PhotoBrowser*)
{
    return int(m_photos.size());
}

kit::BrowserPhotoPtr MessageReadManager::photoBrowser(kit::PhotoBrowser*, int index)
{
    return index >= 0 && index < m_photos.size() ? m_photos.at(index) : nullptr;
}

// With A playing, a tap on B sets B's flag, clears A's, reports (A, B) and answers true. A second
// tap on B clears its flag, stops the sound, reports (B, none) and answers false.
bool MessageReadManager::prepareMessageAudioModel(const MessageModelPtr& messageModel,
                                                  UpdateViewCompletion updateCompletion)
{
    if (!messageModel || messageModel->type != kVoiceType)
        return false;
    // Taken before the member is overwritten; the copy also keeps the former model alive for the
    // callback.
    const MessageModelPtr prev = m_audioMessageModel;
    MessageModelPtr current = messageModel;
    m_audioMessageModel = messageModel;

    bool answer = false;
    if (!messageModel->isPlaying) {
        messageModel->isPlaying = true;
        // The held model can be the tapped one with its flag already cleared; clearing it here
        // would undo the line above.
        if (prev && prev != messageModel)
            prev->isPlaying = false;
        answer = true;
        if (!messageModel->isPlayed) {
            messageModel->isPlayed = true;
            const kit::MessagePtr message = messageModel->message;
            if (message) {
                // Only an existing extension that does not yet mark the message played is written,
                // so a replay costs no store update. The other entries are kept.
                if (auto ext = message->ext(); ext && !MessageModelManager::isPlayedInExt(*ext)) {
                    ext->insert(QStringLiteral("isPlayed"), true);
                    message->setExt(*ext);
                    message->updateMessageExtToDB();
                }
            }
        }
    } else {
        messageModel->isPlaying = false;
        // Cleared before the sound stops, so a stopMessageAudioModel call made during the stop
        // finds no model and returns none.
        m_audioMessageModel.reset();
        current.reset();
        EMCDDeviceManager::sharedInstance().stopPlaying();
    }
    if (updateCompletion)
        updateCompletion(prev, current);
    return answer;
}

MessageModelPtr MessageReadManager::stopMessageAudioModel()
{
    if (!m_audioMessageModel || m_audioMessageModel->type != kVoiceType)
        return nullptr;
    // The local copy keeps the model for the return value after the member is reset. The member is
    // cleared even when the flag was already off, in which case none is returned.
    const MessageModelPtr model = m_audioMessageModel;
    const bool wasPlaying = model->isPlaying;
    model->isPlaying = false;
    m_audioMessageModel.reset();
    return wasPlaying ? model : nullptr;
}
