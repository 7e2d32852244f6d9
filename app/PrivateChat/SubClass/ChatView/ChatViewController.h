#pragma once

#include "ChatMessageFormatter.h"
#include "Common/KTViewController.h"
#include "External/DeviceUtil/EMCDDeviceManager.h"
#include "LocationViewController.h"
#include "MessageToolbar/DXChatBarMoreView.h"
#include "MessageToolbar/DXMessageToolBar.h"
#include "kit/core/SerialQueue.h"
#include "kit/messaging/CallManager.h"
#include "kit/messaging/Conversation.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/TableView.h"
#include "kit/ui/WeakDelegate.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

class MessageReadManager;
namespace kit {
class EditMenu;
class GestureRecognizer;
struct Notification;
}  // namespace kit

Q_DECLARE_METATYPE(kit::MessagePtr)

// What the opener answers about the peer, by messaging user name.
class ChatViewControllerDelegate {
public:
    virtual ~ChatViewControllerDelegate() = default;
    virtual QString avatarWithChatter(const QString& chatter) = 0;
    virtual QString nickNameWithChatter(const QString& chatter) = 0;
    virtual int followStatusWithChatter(const QString& chatter) = 0;
};

// The refusal toast of a send the peer status forbids.
inline const QString kKTAlertViewString = QStringLiteral("消息发送失败");

// The one-to-one conversation: the stored messages of one peer above the input toolbar,
// paged back 20 at a time, sending and receiving, and read acknowledgements while the
// screen is in front. Pages and added messages are formatted on the screen's own queue
// (ChatMessageFormatter); their rows replace the list here, on the GUI thread, in the
// order they were queued. Its definitions are split by concern:
// ChatViewController.cpp (set-up, peer status, lifecycle), +List (rows and paging),
// +Send, +Receive, +Input (toolbar, recording, picker) and +Taps (cells, playback, menu).
class ChatViewController : public KTViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public kit::ImagePickerControllerDelegate,
                           public DXChatBarMoreViewDelegate,
                           public DXMessageToolBarDelegate,
                           public LocationViewDelegate,
                           public EMCDDeviceManagerDelegate,
                           public kit::CallManagerDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    ChatViewController(const QString& chatter, qint64 conversationType, QObject* parent = nullptr);
    ChatViewController(const QString& chatter, kit::MessageType conversationType, QObject* parent = nullptr)
        : ChatViewController(chatter, qint64(conversationType), parent)
    {
    }
    ChatViewController(const QString& chatter, bool isGroup, QObject* parent = nullptr);
    ~ChatViewController() override;
    QString className() const override { return QStringLiteral("ChatViewController"); }

    // The official account's user id (a setting shared with the chat list and the profile).
    static QString officialAccountUUID();

    // --- set by the opener ---
    // The extension every message goes out with; {} when the opener set none.
    QJsonObject messageExt() const { return m_messageExt.value_or(QJsonObject()); }
    void setMessageExt(const QJsonObject& ext) { m_messageExt = ext; }
    QString chatterUUID() const { return m_chatterUUID; }
    void setChatterUUID(const QString& uuid) { m_chatterUUID = uuid; }
    ChatViewControllerDelegate* delelgate() const { return m_delelgate.get(); }
    void setDelelgate(ChatViewControllerDelegate* delegate) { m_delelgate = delegate; }

    QString chatter() const { return m_chatter; }
    // As the library numbers it: 0 one-to-one, 1 group, 2 chat room.
    kit::MessageType conversationType() const { return kit::MessageType(m_conversationType); }
    bool isChatGroup() const { return m_conversationType != 0; }
    kit::ConversationPtr conversation() const { return m_conversation; }

    // --- state ---
    const QList<kit::MessagePtr>& messages() const { return m_messages; }
    const ChatRows& dataSource() const { return m_dataSource; }
    bool isScrollToBottom() const { return m_isScrollToBottom; }
    bool isInvisible() const { return m_isInvisible; }
    void setIsInvisible(bool isInvisible);
    bool isPlayingAudio() const { return m_isPlayingAudio; }
    bool isKicked() const { return m_isKicked; }
    int chatStatus() const { return m_chatStatus; }
    int defriendStatus() const { return m_defriendStatus; }
    QString chatMessageMeme() const { return m_chatMessageMeme; }
    // The time-row reference as the rows applied last left it (ms; 0 when cleared).
    qint64 chatTagDate() const { return m_chatTagDate; }

    kit::TableView* tableView();
    DXMessageToolBar* chatToolBar();
    kit::RefreshHeader* refreshView() const { return m_refreshView; }
    kit::ImagePicker* imagePicker();
    kit::SerialQueue* messageQueue() const { return m_messageQueue.get(); }
    kit::EditMenu* menuController() const { return m_menuController; }

    // --- set-up and lifecycle (ChatViewController.cpp) ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back();
    void hideImagePicker();
    void getKTAlertViewContentText(const QString& text);
    void keyBoardHidden();
    // No exporter here: nothing is converted, as for a movie that cannot be exported.
    QUrl convert2Mp4(const QUrl& movieURL);
    void handleCallNotification(const kit::Notification& notification);

    // --- list (ChatViewController+List.cpp) ---
    // A time stamp of kNewestPage reads the newest messages, whatever the device clock says
    // (a server's times may lie ahead of a slow one).
    static constexpr qint64 kNewestPage = 0;
    void loadMoreMessagesFrom(qint64 timestamp, qint64 count, bool append);
    void addMessage(const kit::MessagePtr& message);
    void reloadData();
    void scrollViewToBottom(bool animated);
    void downloadMessageAttachments(const kit::MessagePtr& message);
    // With a notification: a group's clearing; with none: asks first.
    void removeAllMessages(const kit::Notification* notification);
    // The index of the message row with that id, if it is listed.
    std::optional<int> rowOfMessage(const QString& messageId) const;

    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool willDecelerate) override;

    // --- sending (ChatViewController+Send.cpp) ---
    bool sendGateAllows() const { return m_defriendStatus == 0 && m_chatStatus == 1; }
    qint64 messageType() const;
    void sendTextMessage(const QString& text);
    void sendImageMessage(const QImage& image);
    void sendAudioMessage(const kit::ChatVoice& voice);
    void sendVideoMessage(const kit::ChatVideo& video);
    void sendLocationLatitude(double latitude, double longitude, const QString& address) override;
    void reloadDataFailMsg(const QString& text);
    void didSendMessage(const kit::MessagePtr& message, const kit::OptionalError& error) override;
    void didReceiveMessageRefused(const QString& messageId, const QString& chatter,
                                  const kit::ChatError& error) override;

    // --- receiving (ChatViewController+Receive.cpp) ---
    bool shouldAckMessage(const kit::MessagePtr& message, bool read) const;
    bool shouldMarkMessageAsRead() const;
    void sendHasReadResponseForMessages(const QList<kit::MessagePtr>& messages);
    void markMessagesAsRead(const QList<kit::MessagePtr>& messages);
    void reloadTableViewDataWithMessage(const kit::MessagePtr& message);
    void insertCallMessage(const kit::Notification& notification);
    void applicationDidEnterBackground();
    void didInterruptionRecordAudio();
    void joinChatroom(const QString& chatroomId);
    void saveChatroom(const kit::ChatroomPtr& chatroom);
    void didReceiveMessage(const kit::MessagePtr& message) override;
    void didReceiveCmdMessage(const kit::MessagePtr& message) override;
    void didReceiveOfflineMessages(const QList<kit::MessagePtr>& offlineMessages) override;
    void didMessageAttachmentsStatusChanged(const kit::MessagePtr& message,
                                            const kit::OptionalError& error) override;
    void didFetchingMessageAttachments(const kit::MessagePtr& message, double progress) override;
    void didReceiveHasReadResponse(const QString& messageId, const QString& from) override;
    void didLoginFromOtherDevice() override;
    void didRemovedFromServer() override;
    void didLeaveGroup(const kit::GroupPtr& group, kit::GroupLeaveReason reason,
                       const kit::OptionalError& error) override;
    void groupDidUpdateInfo(const kit::GroupPtr& group, const kit::OptionalError& error) override;
    void chatroomDidJoinUser(const kit::ChatroomPtr& chatroom, const QString& username) override;
    void chatroomDidLeaveUser(const kit::ChatroomPtr& chatroom, const QString& username) override;
    void beKickedOutFromChatroom(const kit::ChatroomPtr& chatroom,
                                 kit::ChatroomBeKickedReason reason) override;
    void callSessionStatusChanged(const kit::CallSessionPtr& session, kit::CallStatusChangedReason reason,
                                  const kit::OptionalError& error) override;

    // --- input (ChatViewController+Input.cpp) ---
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

    // --- taps, playback and menu (ChatViewController+Taps.cpp) ---
    void routerEvent(const QString& name, const QVariantMap& userInfo) override;
    void chatHeadImagePressed(const MessageModelPtr& model);
    void chatTextCellUrlPressed(const QUrl& url);
    void chatAudioCellBubblePressed(const MessageModelPtr& model);
    void chatLocationCellBubblePressed(const MessageModelPtr& model);
    void chatVideoCellPressed(const MessageModelPtr& model);
    void chatImageCellBubblePressed(const MessageModelPtr& model);
    void playVideoWithVideoPath(const QString& videoPath);
    void handleLongPress(kit::GestureRecognizer* recognizer);
    void showMenuViewController(kit::View* showInView, int row, qint64 messageType);
    void copyMenuAction();
    void deleteMenuAction();
    // The message whose menu is open; empty when none.
    QString longPressMessageId() const { return m_longPressMessageId; }
    void stopAudioPlayingWithChangeCategory(bool isChange);
    void proximitySensorChanged(bool isCloseToUser) override;
    void exitGroup();

private:
    void setUpConversation();
    void requestPeerStatus();
    ChatIdentity identity() const;
    void applyPage(const ChatMessageFormatter::Page& page, bool append);
    void ackMessages(const QList<kit::MessagePtr>& messages, bool read);
    void acknowledge(const MessageModelPtr& model);
    void replaceRow(const QString& messageId, const MessageModelPtr& model);
    void reloadRow(int row);
    void clearChat();
    void showImageOf(const kit::MessagePtr& message, const MessageModelPtr& model, bool hintOnFailure);
    static QString localPathOf(const kit::MessagePtr& message, const MessageModelPtr& model);

    QString m_chatter;
    qint64 m_conversationType = 0;
    kit::ConversationPtr m_conversation;
    std::optional<QJsonObject> m_messageExt;
    QString m_chatterUUID;
    kit::WeakDelegate<ChatViewControllerDelegate> m_delelgate;

    QList<kit::MessagePtr> m_messages;
    ChatRows m_dataSource;
    qint64 m_chatTagDate = 0;
    // Touched only by the queue's jobs once the queue exists.
    std::shared_ptr<ChatMessageFormatter> m_formatter = std::make_shared<ChatMessageFormatter>();
    std::unique_ptr<kit::SerialQueue> m_messageQueue;
    bool m_olderPageQueued = false;

    bool m_isScrollToBottom = false;
    bool m_isInvisible = false;
    bool m_isPlayingAudio = false;
    bool m_isKicked = false;
    int m_chatStatus = 1;
    int m_defriendStatus = 0;
    QString m_chatMessageMeme;
    QString m_longPressMessageId;

    QPointer<kit::TableView> m_tableView;
    QPointer<DXMessageToolBar> m_chatToolBar;
    QPointer<kit::RefreshHeader> m_refreshView;
    QPointer<kit::ImagePicker> m_imagePicker;
    kit::EditMenu* m_menuController = nullptr;
};
