#pragma once

#include "MessageToolbar/DXChatBarMoreView.h"
#include "MessageToolbar/DXMessageToolBar.h"
#include "kit/ui/ImagePicker.h"

#include <QObject>
#include <QPointer>

class KTChatMessageList;
class KTChatOutbox;
class KTChatScreenHost;

// The conversation's input: the toolbar's text (kept as the chatter's draft while the
// screen is away), voice recording, the more panel's photo, camera, location and call
// actions, and the picker. What the user composes goes to the outbox, which the peer
// status may refuse. Owned by the conversation screen; the toolbar, the list, the outbox
// and the host outlive it.
class KTChatInput : public QObject,
                    public DXMessageToolBarDelegate,
                    public DXChatBarMoreViewDelegate,
                    public kit::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    KTChatInput(const QString& chatter, DXMessageToolBar* toolBar, KTChatOutbox* outbox,
                KTChatMessageList* list, KTChatScreenHost* host, QObject* parent = nullptr);
    ~KTChatInput() override;

    QString chatMessageMeme() const { return m_chatMessageMeme; }
    // The draft into the toolbar, and back into the drafts when the screen goes.
    void restoreDraft();
    void keepDraft();
    // Stops a recording under way (the app went to the background).
    void cancelRecording();
    kit::ImagePicker* imagePicker();

    void didChangeFrameToHeight(double toHeight) override;
    void inputTextViewWillBeginEditing(XHMessageTextView* inputTextView) override;
    void inputTextViewDidChange(XHMessageTextView* inputTextView) override;
    void didSendText(const QString& text) override;
    void didStartRecordingVoiceAction(kit::View* recordView) override;
    void didCancelRecordingVoiceAction(kit::View* recordView) override;
    void didFinishRecoingVoiceAction(kit::View* recordView) override;
    bool respondsTo(DXMessageToolBarDelegate::Method method) const override;
    bool canRecord();
    // The recording's file name: the seconds of now, then a random number below 100000.
    static QString recordFileName();

    void moreViewTakePicAction(DXChatBarMoreView* moreView) override;
    void moreViewPhotoAction(DXChatBarMoreView* moreView) override;
    void moreViewLocationAction(DXChatBarMoreView* moreView) override;
    void moreViewAudioCallAction(DXChatBarMoreView* moreView) override;
    void moreViewVideoCallAction(DXChatBarMoreView* moreView) override;
    void imagePickerController(kit::ImagePicker* picker, const QVariantMap& info) override;
    void imagePickerControllerDidCancel(kit::ImagePicker* picker) override;

private:
    void presentPicker(kit::ImagePicker::SourceType source);
    void postCall(int type);

    QString m_chatter;
    QPointer<DXMessageToolBar> m_toolBar;
    KTChatOutbox* m_outbox;
    KTChatMessageList* m_list;
    KTChatScreenHost* m_host;
    QString m_chatMessageMeme;
    QPointer<kit::ImagePicker> m_imagePicker;
};
