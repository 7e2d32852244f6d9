#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTViewController.h"
#include "kit/ui/AlbumPicker.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/TextView.h"
#include "kit/web/WebView.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class KTCommentTextView;
namespace kit {
class Button;
class Label;
class ScrollView;
class View;
struct Notification;
}  // namespace kit

// The post composer ("发布"): up to nine photos in slots at the top, the text of at most
// 200 units under them with the topic row, and the topic's template form when the topic
// has one; "发送" uploads the post. The photos are this file's +Photos part, the topic
// area its +Topic part; the upload's preparation and its answer are KTReleasePublisher.
class KTReleaseMessage : public KTViewController,
                         public kit::TextViewDelegate,
                         public KTAlertViewDelegate,
                         public kit::WebViewDelegate,
                         public KTActionSheetDelegate,
                         public kit::AlbumPickerDelegate,
                         public kit::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kKTAlertViewTagWithEmptyContent = 8000;
    static constexpr int kKTAlertViewTagWithReleaseFailer = 7000;
    static constexpr int kImageButtonTagBase = 4000;
    static constexpr int kMaxPhotos = 9;
    static constexpr int kMaxLength = 200;
    // How long "发送" waits for the form's data before the post goes out without it.
    static constexpr double kFormAnswerTimeout = 3;

    explicit KTReleaseMessage(QObject* parent = nullptr);
    ~KTReleaseMessage() override;
    QString className() const override { return QStringLiteral("KTReleaseMessage"); }

    // --- entry ---
    // 0 the board, a user's empty posts page or the drafts box; 1 a topic's page.
    int releaseFrom() const { return m_releaseFrom; }
    void setReleaseFrom(int from) { m_releaseFrom = from; }
    QString topicId() const { return m_topicId; }
    void setTopicId(const QString& id) { m_topicId = id; }
    QString topicName() const { return m_topicName; }
    void setTopicName(const QString& name) { m_topicName = name; }
    QString showTemplateURL() const { return m_showTemplateURL; }
    void setShowTemplateURL(const QString& url) { m_showTemplateURL = url; }
    std::function<void()> dismissBlock() const { return m_dismissBlock; }
    void setDismissBlock(std::function<void()> block) { m_dismissBlock = std::move(block); }

    // --- state ---
    // The chosen photos in slot order; the preview works on this very list.
    QList<kit::Image>& selectPhotoArray() { return *m_photos; }
    void setSelectPhotoArray(const QList<kit::Image>& photos) { *m_photos = photos; }
    QJsonObject recommentedDic() const { return m_recommentedDic; }
    bool hasRecommentedDic() const { return m_hasRecommentedDic; }
    double keyboardHeight() const { return m_keyboardHeight; }
    // "发送" is waiting for the form's data, or the post is on its way.
    bool isWaitingForForm() const { return m_waitingForm; }
    bool isUploading() const { return m_loadingView != nullptr; }

    // --- the screen (building, text, keyboard, publish) ---
    void viewDidLoad() override;
    kit::ScrollView* viewBg();
    KTCommentTextView* wantToSay();
    kit::Label* recordWordNumber();
    kit::View* keyBoardTopView();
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

    // --- photos ---
    kit::Button* imageButton(int slot);  // 1…9
    void settingButtonImage();
    void shareImageButton(kit::Button* sender);
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void imagePickerController(kit::ImagePicker* picker, const QVariantMap& info) override;
    void imagePickerControllerDidCancel(kit::ImagePicker* picker) override;
    void albumPickerDidFinishPicking(kit::AlbumPicker* picker, const QList<kit::Image>& photos,
                                     const QStringList& assets) override;

    // --- topic area ---
    kit::View* wantSayBg();
    kit::View* recommendedView();
    kit::Button* recommentedTitle();
    kit::Button* recommentedMore();
    kit::Label* joinTopic();
    kit::Button* deleteJoinTopic();
    kit::WebView* joinTopicWeb();
    void settingSelectedTopicInfo();
    void getRecommendedTopic();
    void settingWantSayBgWithDict(const QJsonObject& topic);
    void updateWantSayBgFrame();
    void onClickMoreTopic();
    void onClickRecommentedTopic();
    void onClickDeleteTopic();
    // The chooser's answer: the topic's name, id and template address.
    void chooseTopic(const QString& name, const QString& id, const QString& address);

    // kit::WebViewDelegate: only whether the form page loaded is kept.
    void webViewDidStartLoad(kit::WebView*) override { m_formFailed = false; }
    void webViewDidFailLoad(kit::WebView*, const QString&) override { m_formFailed = true; }

private:
    void setNavigationBar();
    void initSubViews();
    void scrollTo(double y, double duration);
    void updateCounter(qsizetype length);
    void formAnswered(int request, const QString& answer);
    void upload(const QString& extend);
    void published(const QJsonValue& reply);
    void uploadFailed();
    void finishUpload();
    void showNotice(const QString& text, int alertType, std::function<void()> block = {});
    void loadForm(const QString& address);
    void photosChanged();
    // The scroll view is gone or going (the screen is being torn down). The flag comes
    // first: a scroll view in its teardown must not be touched, not even by a QPointer.
    bool gone() const { return *m_gone || !m_viewBg; }

    int m_releaseFrom = 0;
    QString m_topicId, m_topicName, m_showTemplateURL;
    std::function<void()> m_dismissBlock;
    std::shared_ptr<QList<kit::Image>> m_photos = std::make_shared<QList<kit::Image>>();
    QJsonObject m_recommentedDic;
    bool m_hasRecommentedDic = false;
    double m_keyboardHeight = 0;
    bool m_waitingForm = false;
    bool m_published = false;
    int m_formRequest = 0;
    bool m_formFailed = false;

    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
    QPointer<kit::ScrollView> m_viewBg;
    std::array<QPointer<kit::Button>, kMaxPhotos> m_imageButtons;
    QPointer<kit::View> m_wantSayBg;
    QPointer<KTCommentTextView> m_wantToSay;
    QPointer<kit::View> m_recommendedView;
    QPointer<kit::Button> m_recommentedTitle;
    QPointer<kit::Button> m_recommentedMore;
    QPointer<kit::Label> m_joinTopic;
    QPointer<kit::Button> m_deleteJoinTopic;
    QPointer<kit::WebView> m_joinTopicWeb;
    QPointer<kit::Label> m_recordWordNumber;
    QPointer<kit::View> m_keyBoardTopView;
    QPointer<KTAnimationView> m_loadingView;
};
