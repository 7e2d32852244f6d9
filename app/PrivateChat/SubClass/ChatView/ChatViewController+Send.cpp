/*
 * Sends text, images, voice, video and locations to m_chatter, and keeps their rows in step with
 * the outcome. ChatSendHelper returns a message for each send, which is added as a row at once,
 * before the result is known. The library's later reports find that row by message id and update
 * its delivery state. replaceRow and reloadRow are the shared way to swap one row's model and
 * redraw it.
 */
#include "ChatSendHelper.h"
#include "ChatViewController.h"

#include "Common/KTAlertView.h"
#include "Common/UIViewController+HUD.h"
#include "MessageView/MessageModelManager.h"

// Sending: each kind goes to the one peer with the opener's extension, and its row follows
// what becomes of it.

qint64 ChatViewController::messageType() const
{
    // The values 1 and 2 pass through unchanged; anything else is sent as 0.
    if (m_conversationType == 2)
        return 2;
    if (m_conversationType == 1)
        return 1;
    return 0;
}

void ChatViewController::sendTextMessage(const QString& text)
{
    addMessage(
        ChatSendHelper::sendTextMessageWithString(text, m_chatter, messageType(), false, m_messageExt));
}

void ChatViewController::sendImageMessage(const QImage& image)
{
    // A null image stops here, so no row appears for a picture that could not be sent.
    if (image.isNull())
        return;
    addMessage(
        ChatSendHelper::sendImageMessageWithImage(image, m_chatter, messageType(), false, m_messageExt));
}

void ChatViewController::sendAudioMessage(const kit::ChatVoice& voice)
{
    addMessage(ChatSendHelper::sendVoice(voice, m_chatter, messageType(), false, m_messageExt));
}

void ChatViewController::sendVideoMessage(const kit::ChatVideo& video)
{
    addMessage(ChatSendHelper::sendVideo(video, m_chatter, messageType(), false, m_messageExt));
}

void ChatViewController::sendLocationLatitude(double latitude, double longitude, const QString& address)
{
    addMessage(ChatSendHelper::sendLocationLatitude(latitude, longitude, address, m_chatter, messageType(),
                                                    false, m_messageExt));
}

void ChatViewController::reloadDataFailMsg(const QString& text)
{
    auto* box = new KTAlertView(view()->bounds(), text, 2);
    box->show(view(), [] {});
}

void ChatViewController::didSendMessage(const kit::MessagePtr& message, const kit::OptionalError&)
{
    if (!message)
        return;
    if (const auto row = rowOfMessage(message->messageId())) {
        const kit::MessagePtr& listed = m_dataSource[*row].model->message;
        // The library may report through another object with the same id. Its state is then copied
        // to the listed one, which is what the row draws; when both are the same object there is
        // nothing to copy.
        if (listed != message)
            listed->setDeliveryState(message->deliveryState());
    }
    // A failed send shows only as its row's failed state.
    tableView()->reloadData();
}

void ChatViewController::didReceiveMessageRefused(const QString& messageId, const QString& chatter,
                                                  const kit::ChatError& error)
{
    if (chatter != m_chatter)
        return;
    const auto row = rowOfMessage(messageId);
    if (!row)
        return;
    // This is a copy of the shared pointer and not a reference, because replaceRow drops the model
    // that holds the message.
    const kit::MessagePtr message = m_dataSource[*row].model->message;
    message->setDeliveryState(kit::MessageDeliveryState::Failed);
    // The state is set first, so the new model is built from a message that has already failed.
    replaceRow(messageId, MessageModelManager::modelWithMessage(message));
    if (error.code == 1014)
        UIViewControllerHUD::showHint(this, QStringLiteral("你的消息包含不当言论"),
                                      50 - chatToolBar()->frame().height());
}

void ChatViewController::replaceRow(const QString& messageId, const MessageModelPtr& model)
{
    // Found by id when applied: a page inserted meanwhile moves the row, never swaps it.
    const auto row = rowOfMessage(messageId);
    // A message no longer listed, or a model that could not be built, leaves the table as it is.
    if (!row || !model)
        return;
    m_dataSource[*row].model = model;
    reloadRow(*row);
}

void ChatViewController::reloadRow(int row)
{
    // The caller must have updated m_dataSource already, and the row must be a valid index in
    // section 0.
    kit::TableView* table = tableView();
    table->beginUpdates();
    table->reloadRowsAtIndexPaths({kit::IndexPath{0, row}}, kit::TableView::RowAnimationNone);
    table->endUpdates();
}
