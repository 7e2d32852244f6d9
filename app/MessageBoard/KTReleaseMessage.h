#pragma once

#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTComposerHost.h"
#include "MessageBoard/KTComposerPhotos.h"
#include "MessageBoard/KTComposerTopic.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TextView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class KTCommentTextView;
namespace kit {
struct Notification;
}  // namespace kit

// The post composer ("发布"): up to nine photos in slots at the top, the text of at most
// 200 units under them with the topic row, and the topic's template form when the topic
// has one; "发送" uploads the post. The photos and the topic are objects of their own
// (KTComposerPhotos, KTComposerTopic); the upload's preparation and its answer are
// KTReleasePublisher. The screen lays out the text block, follows the keyboard and
// publishes.
class KTReleaseMessage : public KTViewController,
                         public kit::TextViewDelegate,
                         public KTAlertViewDelegate,
                         private KTComposerHost {
    Q_OBJECT
public:
    static constexpr int kKTAlertViewTagWithReleaseFailer = 7000;

    explicit KTReleaseMessage(QObject* parent = nullptr);
    ~KTReleaseMessage() override;

    KTComposerPhotos* photos() const { return m_photos; }
    KTComposerTopic* topic() const { return m_topic; }

    // --- entry (the topic's, kept by the topic object) ---
    int releaseFrom() const { return m_topic->releaseFrom(); }
    void setReleaseFrom(int from) { m_topic->setReleaseFrom(from); }
    QString topicId() const { return m_topic->topicId(); }
    void setTopicId(const QString& id) { m_topic->setTopicId(id); }
    QString topicName() const { return m_topic->topicName(); }
    void setTopicName(const QString& name) { m_topic->setTopicName(name); }
    QString showTemplateURL() const { return m_topic->showTemplateURL(); }
    void setShowTemplateURL(const QString& url) { m_topic->setShowTemplateURL(url); }
    std::function<void()> dismissBlock() const { return m_dismissBlock; }
    void setDismissBlock(std::function<void()> block) { m_dismissBlock = std::move(block); }

    // --- state ---
    QList<kit::Image>& selectPhotoArray() { return m_photos->selectPhotoArray(); }
    void setSelectPhotoArray(const QList<kit::Image>& photos) { m_photos->setSelectPhotoArray(photos); }
    double keyboardHeight() const { return m_keyboardHeight; }
    // "发送" is waiting for the form's data, or the post is on its way.
    bool isWaitingForForm() const { return m_topic->isWaitingForForm(); }
    bool isUploading() const { return m_loadingView != nullptr; }

    // --- the screen (building, text, keyboard, publish) ---
    void viewDidLoad() override;
    kit::ScrollView* viewBg();
    kit::View* wantSayBg();
    KTCommentTextView* wantToSay();
    kit::Label* recordWordNumber();
    kit::View* keyBoardTopView();
    kit::Button* imageButton(int slot) { return m_photos->imageButton(slot); }  // 1…9
    kit::WebView* joinTopicWeb() { return m_topic->joinTopicWeb(); }
    // The text block under the last row of photos, as high as the topic's form needs.
    void updateWantSayBgFrame();
    void onClickLeftButtonItem();
    void onClickRightButtonItem();
    void keyboardHide();
    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide(const kit::Notification& notification);
    void textViewEditChanged();
    void textViewDidBeginEditing(kit::TextView* textView) override;
    bool shouldChangeTextInRange(kit::TextView* textView, kit::TextRange range, const QString& text) override;
    void textViewDidChange(kit::TextView* textView) override;
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

private:
    // KTComposerHost
    kit::ViewController* composerScreen() override { return this; }
    void composerWillChoose() override { keyboardHide(); }
    void composerContentChanged() override { updateWantSayBgFrame(); }
    double composerTopicRowTop() override;

    void setNavigationBar();
    void initSubViews();
    void scrollTo(double y, double duration);
    void updateCounter(qsizetype length);
    void formAnswered(const QString& answer);
    void upload(const QString& extend);
    void published(const QJsonValue& reply);
    void uploadFailed();
    void finishUpload();
    void showNotice(const QString& text, int alertType, std::function<void()> block = {});
    // The scroll view is gone or going (the screen is being torn down). The flag comes
    // first: a scroll view in its teardown must not be touched, not even by a QPointer.
    bool gone() const { return *m_gone || !m_viewBg; }

    KTComposerPhotos* m_photos = nullptr;
    KTComposerTopic* m_topic = nullptr;
    std::function<void()> m_dismissBlock;
    double m_keyboardHeight = 0;
    bool m_published = false;

    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
    QPointer<kit::ScrollView> m_viewBg;
    QPointer<kit::View> m_wantSayBg;
    QPointer<KTCommentTextView> m_wantToSay;
    QPointer<kit::Label> m_recordWordNumber;
    QPointer<kit::View> m_keyBoardTopView;
    QPointer<KTAnimationView> m_loadingView;
};
