#pragma once

#include "PrivateChat/SubClass/ChatView/MessageToolbar/MessageToolBarBottomView/FaceView/DXFaceView.h"
#include "kit/ui/Forward.h"
#include "kit/ui/Image.h"
#include "kit/ui/TextView.h"
#include "kit/ui/WeakDelegate.h"

#include <QPointer>
#include <memory>

class KTAudioPlaySound;
class XHMessageTextView;
namespace kit {
class Timer;
struct Notification;
}  // namespace kit

inline const QString kKTAudioSoundBegin = QStringLiteral("begin_record");
inline const QString kKTAudioSoundEnd = QStringLiteral("end_record");
inline const QString kKTAudioSoundType = QStringLiteral("caf");

// What the toolbar tells the conversation screen. Every method, the required height
// change included, is sent only when the delegate answers that it implements it.
class DXMessageToolBarDelegate {
public:
    enum Method {
        DidChangeFrameToHeight,
        DidStyleChangeToRecord,
        InputTextViewDidBeginEditing,
        InputTextViewWillBeginEditing,
        InputTextViewDidChange,
        DidSendText,
        DidSendFace,
        DidStartRecordingVoiceAction,
        DidCancelRecordingVoiceAction,
        DidFinishRecoingVoiceAction,
        DidDragOutsideAction,
        DidDragInsideAction,
    };
    virtual ~DXMessageToolBarDelegate() = default;
    virtual bool respondsTo(Method method) const
    {
        Q_UNUSED(method);
        return true;
    }
    virtual void didChangeFrameToHeight(double toHeight) = 0;
    virtual void didStyleChangeToRecord(bool changedToRecord) { Q_UNUSED(changedToRecord); }
    virtual void inputTextViewDidBeginEditing(XHMessageTextView* inputTextView) { Q_UNUSED(inputTextView); }
    virtual void inputTextViewWillBeginEditing(XHMessageTextView* inputTextView) { Q_UNUSED(inputTextView); }
    virtual void inputTextViewDidChange(XHMessageTextView* inputTextView) { Q_UNUSED(inputTextView); }
    virtual void didSendText(const QString& text) { Q_UNUSED(text); }
    virtual void didSendFace(const QString& faceLocalPath) { Q_UNUSED(faceLocalPath); }
    virtual void didStartRecordingVoiceAction(kit::View* recordView) { Q_UNUSED(recordView); }
    virtual void didCancelRecordingVoiceAction(kit::View* recordView) { Q_UNUSED(recordView); }
    virtual void didFinishRecoingVoiceAction(kit::View* recordView) { Q_UNUSED(recordView); }
    virtual void didDragOutsideAction(kit::View* recordView) { Q_UNUSED(recordView); }
    virtual void didDragInsideAction(kit::View* recordView) { Q_UNUSED(recordView); }
};

// The conversation's input bar: a voice/keyboard switch, the growing text input, an emoji
// button and a more button on a 46-point strip, with the keyboard, the emoji panel or the
// more panel below it; in voice mode a hold-to-talk button takes the input's place. It
// sends and records nothing itself: it reports to its delegate.
class DXMessageToolBar : public kit::View, public kit::TextViewDelegate, public DXFaceDelegate {
    Q_OBJECT
public:
    static constexpr double kStripHeight = 46;
    static constexpr double kMaxInputHeight = 100;

    explicit DXMessageToolBar(const QRectF& frame, QWidget* parent = nullptr);
    ~DXMessageToolBar() override;

    static double defaultHeight() { return kStripHeight; }

    // Builds the controls the first time the toolbar goes into a view.
    void willMoveToSuperview(QWidget* newSuperview);
    // Never lower than the strip.
    void setFrame(const QRectF& frame) override;

    DXMessageToolBarDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DXMessageToolBarDelegate* delegate) { m_delegate = delegate; }

    kit::Button* recordButton() const { return m_recordButton; }
    kit::Image toolbarBackgroundImage() const { return m_toolbarBackgroundImage; }
    void setToolbarBackgroundImage(const kit::Image& image);
    kit::Image backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const kit::Image& image);
    kit::View* moreView() const { return m_moreView; }
    void setMoreView(kit::View* moreView) { m_moreView = moreView; }
    kit::View* faceView() const { return m_faceView; }
    void setFaceView(kit::View* faceView) { m_faceView = faceView; }
    kit::View* recordView() const { return m_recordView; }
    void setRecordView(kit::View* recordView) { m_recordView = recordView; }
    XHMessageTextView* inputTextView() const { return m_inputTextView; }
    double maxTextInputViewHeight() const { return m_maxTextInputViewHeight; }
    void setMaxTextInputViewHeight(double height)
    {
        m_maxTextInputViewHeight = std::min(height, kMaxInputHeight);
    }
    double version() const { return m_version; }
    kit::View* toolbarView() const { return m_toolbarView; }
    kit::Button* styleChangeButton() const { return m_styleChangeButton; }
    kit::Button* moreButton() const { return m_moreButton; }
    kit::Button* faceButton() const { return m_faceButton; }
    kit::Button* sendButton() const { return nullptr; }  // never made
    bool isShowButtomView() const { return m_isShowButtomView; }
    kit::View* activityButtomView() const { return m_activityButtomView; }
    kit::View* faileTextView();
    KTAudioPlaySound* audioPlaySound();

    // Ends editing, deselects the panel buttons and hides any panel; voice mode stays.
    bool endEditing(bool force);
    // Ends the recording overlay and the timers without telling the delegate.
    void cancelTouchRecord();

    void willShowBottomView(kit::View* bottomView);
    void willShowBottomHeight(double bottomHeight);
    void willShowKeyboardFromFrame(const QRectF& beginFrame, const QRectF& toFrame);
    void willShowInputTextViewToHeight(double toHeight);
    double getTextViewContentH(kit::TextView* textView) const;

    // The send steps of a send button the toolbar does not make.
    void onClickSendMessageSet();
    void sendButtonActive(kit::Button* sender);

    void buttonAction(kit::Button* sender);
    void recordButtonTouchDown();
    void recordButtonTouchUpInside();
    void recordButtonTouchUpOutside();
    void recordDragOutside();
    void recordDragInside();
    bool isRecording() const { return m_timer != nullptr; }

    // The text view's delegate.
    bool textViewShouldBeginEditing(kit::TextView* textView) override;
    void textViewDidBeginEditing(kit::TextView* textView) override;
    bool shouldChangeTextInRange(kit::TextView* textView, kit::TextRange range, const QString& text) override;
    void textViewDidChange(kit::TextView* textView) override;

    // The emoji panel's delegate.
    void selectedFacialView(const QString& str, bool isDelete) override;
    void sendFace() override;

private:
    bool responds(DXMessageToolBarDelegate::Method method) const;
    void setupConfigure();
    void setupSubviews();
    void keyboardWillChangeFrame(const kit::Notification& notification);
    void textViewEditChanged();
    void showRecordButton(bool show);
    void sendText(const QString& text);
    void setVoiceTick();
    void timerDel();
    // Cuts the input to the limit without splitting a character.
    void cutToLimit();
    bool event(QEvent* event) override;

    kit::WeakDelegate<DXMessageToolBarDelegate> m_delegate;
    kit::Button* m_recordButton = nullptr;
    kit::Image m_toolbarBackgroundImage;
    kit::Image m_backgroundImage;
    QPointer<kit::View> m_moreView;
    QPointer<kit::View> m_faceView;
    QPointer<kit::View> m_recordView;
    XHMessageTextView* m_inputTextView = nullptr;
    double m_maxTextInputViewHeight = kMaxInputHeight;
    double m_version = 0;
    kit::ImageView* m_toolbarBackgroundImageView = nullptr;
    kit::ImageView* m_backgroundImageView = nullptr;
    kit::View* m_toolbarView = nullptr;
    kit::Button* m_styleChangeButton = nullptr;
    kit::Button* m_moreButton = nullptr;
    kit::Button* m_faceButton = nullptr;
    bool m_isShowButtomView = false;
    QPointer<kit::View> m_activityButtomView;
    QPointer<kit::View> m_faileTextView;
    std::unique_ptr<KTAudioPlaySound> m_audioPlaySound;
    bool m_built = false;
    QList<QPointer<kit::View>> m_ownViews;

    double m_previousTextViewContentHeight = 0;
    std::shared_ptr<kit::Timer> m_timer;
    int m_tempStr = 0;
    int m_tenCountDown = 10;
};
