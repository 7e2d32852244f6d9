/*
 * Builds each outgoing message with the peer, the message type and the extension, passes it to the
 * library and lists what the library answers as a row. Results come back later through the
 * delegate callbacks, which find the row by message id, set its delivery state and redraw it. The
 * rows are thus the shared record between a send and its outcome. The peer status is kept apart:
 * the send methods do not ask it, so a caller that wants the gate applied calls refusesSend()
 * first.
 */
#include "KTChatOutbox.h"

#include "ChatSendHelper.h"
#include "Common/KTApp.h"
#include "KTChatRows.h"
#include "KTChatScreenHost.h"
#include "MessageView/MessageModel.h"
#include "kit/messaging/Messaging.h"

namespace {

using KTApp::chatManager;

// The app's messaging library, with the outbox hearing its send results meanwhile.
class MessagingLibrary : public KTChatOutbox::Library {
public:
    explicit MessagingLibrary(kit::ChatManagerDelegate* listener) : m_listener(listener)
    {
        chatManager()->addDelegate(m_listener, kit::DelegateQueue::Main);
    }
    // The chat manager may already be gone at shutdown, so it is checked here, unlike in the other
    // methods, which need it alive.
    ~MessagingLibrary() override
    {
        if (auto* chat = chatManager())
            chat->removeDelegate(m_listener);
    }
    kit::MessagePtr send(const kit::MessagePtr& message) override
    {
        return chatManager()->asyncSendMessage(message, nullptr);
    }
    kit::MessagePtr resend(const kit::MessagePtr& message) override
    {
        return chatManager()->asyncResendMessage(message, nullptr);
    }

private:
    kit::ChatManagerDelegate* m_listener;
};

}  // namespace

KTChatOutbox::KTChatOutbox(const QString& chatter, qint64 conversationType, KTChatScreenHost* host,
                           KTChatRows* rows, Library* library, QObject* parent)
    : QObject(parent), m_chatter(chatter), m_conversationType(conversationType), m_host(host), m_rows(rows)
{
    // The outbox owns only the library it makes itself; one passed in stays the caller's.
    // Destroying the owned one also ends the delegate registration, so the outbox needs no removal
    // of its own.
    if (!library) {
        m_ownLibrary = std::make_unique<MessagingLibrary>(this);
        library = m_ownLibrary.get();
    }
    m_library = library;
}

KTChatOutbox::~KTChatOutbox() = default;

qint64 KTChatOutbox::messageType() const
{
    if (m_conversationType == 2)
        return 2;
    if (m_conversationType == 1)
        return 1;
    return 0;
}

void KTChatOutbox::send(const kit::MessagePtr& message)
{
    // The row keeps the message the library answers: the later callbacks find it by its id.
    m_rows->addMessage(m_library->send(message));
}

void KTChatOutbox::sendTextMessage(const QString& text)
{
    send(ChatSendHelper::textMessage(text, m_chatter, messageType(), false, m_messageExt));
}

void KTChatOutbox::sendImageMessage(const QImage& image)
{
    if (image.isNull())
        return;
    send(ChatSendHelper::imageMessage(image, m_chatter, messageType(), false, m_messageExt));
}

void KTChatOutbox::sendAudioMessage(const kit::ChatVoice& voice)
{
    send(ChatSendHelper::voiceMessage(voice, m_chatter, messageType(), false, m_messageExt));
}

void KTChatOutbox::sendVideoMessage(const kit::ChatVideo& video)
{
    send(ChatSendHelper::videoMessage(video, m_chatter, messageType(), false, m_messageExt));
}

void KTChatOutbox::sendLocationLatitude(double latitude, double longitude, const QString& address)
{
    send(ChatSendHelper::locationMessage(latitude, longitude, address, m_chatter, messageType(), false,
                                         m_messageExt));
}

// Passes on only a failed or pending message; in any other state the call does nothing, so a
// repeated tap cannot send a delivered message twice. No row is added: the existing one is redrawn
// under the same id.
void KTChatOutbox::resend(const std::shared_ptr<MessageModel>& model)
{
    if (!model || !model->message)
        return;
    const qint64 status = model->status();
    if (status != qint64(kit::MessageDeliveryState::Failed) &&
        status != qint64(kit::MessageDeliveryState::Pending))
        return;
    m_library->resend(model->message);
    m_rows->redrawMessage(model->messageId(), false);
}

void KTChatOutbox::setPeerStatus(int defriendStatus, int chatStatus)
{
    m_defriendStatus = defriendStatus;
    m_chatStatus = chatStatus;
}

bool KTChatOutbox::refusesSend()
{
    if (sendGateAllows())
        return false;
    m_host->chatToast(kKTAlertViewString);
    return true;
}

void KTChatOutbox::didSendMessage(const kit::MessagePtr& message, const kit::OptionalError&)
{
    if (!message)
        return;
    // A failed send shows only as its row's failed state.
    const kit::MessagePtr listed = m_rows->listedMessage(message->messageId());
    // The callback may bring another object with the same id than the one the row holds. The row
    // draws from its own, so the state is copied over before the redraw; when both are the same
    // object there is nothing to copy.
    if (listed && listed != message)
        listed->setDeliveryState(message->deliveryState());
    m_rows->redrawMessage(message->messageId(), false);
}

// Turns a message that was already sent into a failed one. Refusals for another peer or for a
// message that is not listed are dropped, and the state is set before the redraw so that the row
// shows it. Code 1014 alone adds a hint; other codes leave just the failed row.
void KTChatOutbox::didReceiveMessageRefused(const QString& messageId, const QString& chatter,
                                            const kit::ChatError& error)
{
    if (chatter != m_chatter)
        return;
    const kit::MessagePtr listed = m_rows->listedMessage(messageId);
    if (!listed)
        return;
    listed->setDeliveryState(kit::MessageDeliveryState::Failed);
    m_rows->redrawMessage(messageId, true);
    if (error.code == 1014)
        m_host->chatHint(QStringLiteral("你的消息包含不当言论"), true);
}
