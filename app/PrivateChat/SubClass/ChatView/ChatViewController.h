#pragma once

#include "Common/KTViewController.h"
#include "KTChatInput.h"
#include "KTChatMessageList.h"
#include "KTChatOutbox.h"
#include "KTChatPlayback.h"
#include "KTChatReceipts.h"
#include "KTChatScreenHost.h"
#include "kit/messaging/Conversation.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/WeakDelegate.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <memory>

namespace kit {
struct Notification;
}

Q_DECLARE_METATYPE(kit::MessagePtr)

// What the opener answers about the peer, by messaging user name.
class ChatViewControllerDelegate {
public:
    virtual ~ChatViewControllerDelegate() = default;
    virtual QString avatarWithChatter(const QString& chatter) = 0;
    virtual QString nickNameWithChatter(const QString& chatter) = 0;
    virtual int followStatusWithChatter(const QString& chatter) = 0;
};

// The one-to-one conversation: the stored messages of one peer above the input toolbar,
// sending and receiving, and read acknowledgements while the screen is in front. The
// screen builds the table and the toolbar, asks the account server about the peer, and
// wires the objects that do the work: the message list (rows, paging, the menu), the
// outbox (every send and resend), the receipts (what arrives, read states, groups and
// rooms), the playback (voice, videos, pictures) and the input (toolbar, recording,
// picker). It owns them; they reach it only through KTChatScreenHost.
class ChatViewController : public KTViewController, public KTChatScreenHost {
    Q_OBJECT
public:
    static constexpr int kPageSize = KTChatMessageList::kPageSize;

    ChatViewController(const QString& chatter, qint64 conversationType, QObject* parent = nullptr);
    ChatViewController(const QString& chatter, kit::MessageType conversationType, QObject* parent = nullptr)
        : ChatViewController(chatter, qint64(conversationType), parent)
    {
    }
    ChatViewController(const QString& chatter, bool isGroup, QObject* parent = nullptr);
    ~ChatViewController() override;

    // The official account's user id (a setting shared with the chat list and the profile).
    static QString officialAccountUUID();

    // --- set by the opener ---
    // The extension every message goes out with; {} when the opener set none.
    QJsonObject messageExt() const { return m_outbox->messageExt().value_or(QJsonObject()); }
    void setMessageExt(const QJsonObject& ext) { m_outbox->setMessageExt(ext); }
    QString chatterUUID() const { return m_chatterUUID; }
    void setChatterUUID(const QString& uuid) { m_chatterUUID = uuid; }
    ChatViewControllerDelegate* delelgate() const { return m_delelgate.get(); }
    void setDelelgate(ChatViewControllerDelegate* delegate) { m_delelgate = delegate; }

    QString chatter() const { return m_chatter; }
    // As the library numbers it: 0 one-to-one, 1 group, 2 chat room.
    kit::MessageType conversationType() const { return kit::MessageType(m_conversationType); }
    bool isChatGroup() const { return m_conversationType != 0; }
    kit::ConversationPtr conversation() const { return m_conversation; }

    // --- the objects ---
    KTChatMessageList* list() const { return m_list.get(); }
    KTChatOutbox* outbox() const { return m_outbox.get(); }
    KTChatReceipts* receipts() const { return m_receipts.get(); }
    KTChatPlayback* playback() const { return m_playback.get(); }
    KTChatInput* input();

    bool isScrollToBottom() const { return m_isScrollToBottom; }
    bool isInvisible() const { return m_isInvisible; }
    void setIsInvisible(bool isInvisible);
    kit::TableView* tableView();
    DXMessageToolBar* chatToolBar();
    kit::RefreshHeader* refreshView() const { return m_refreshView; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back();
    void getKTAlertViewContentText(const QString& text);
    void keyBoardHidden();
    void handleCallNotification(const kit::Notification& notification);
    void reloadDataFailMsg(const QString& text);
    void chatHeadImagePressed(const MessageModelPtr& model);
    void chatTextCellUrlPressed(const QUrl& url);
    void chatLocationCellBubblePressed(const MessageModelPtr& model);
    void exitGroup();

    // --- KTChatScreenHost ---
    KTViewController* chatController() override { return this; }
    ChatIdentity chatIdentity() const override;
    bool isChatInFront() const override { return !m_isInvisible; }
    void setChatInFront(bool inFront) override { setIsInvisible(!inFront); }
    void chatHint(const QString& text, bool overInputBar = false) override;
    void chatToast(const QString& text) override { getKTAlertViewContentText(text); }
    void hideChatKeyboard() override { keyBoardHidden(); }
    void keepChatScrollPosition() override { m_isScrollToBottom = false; }

private:
    void requestPeerStatus();
    void wireTaps();

    QString m_chatter;
    qint64 m_conversationType = 0;
    kit::ConversationPtr m_conversation;
    QString m_chatterUUID;
    kit::WeakDelegate<ChatViewControllerDelegate> m_delelgate;
    bool m_isScrollToBottom = false;
    bool m_isInvisible = false;

    QPointer<kit::TableView> m_tableView;
    QPointer<DXMessageToolBar> m_chatToolBar;
    QPointer<kit::RefreshHeader> m_refreshView;

    // Made with the screen, gone before it: the destructor takes them down in order.
    std::unique_ptr<KTChatMessageList> m_list;
    std::unique_ptr<KTChatOutbox> m_outbox;
    std::unique_ptr<KTChatReceipts> m_receipts;
    std::unique_ptr<KTChatPlayback> m_playback;
    std::unique_ptr<KTChatInput> m_input;
};
