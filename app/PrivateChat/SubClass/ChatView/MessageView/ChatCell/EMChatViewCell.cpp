/*
 * Completes the message row with the bubble for the model's type and, for one's own messages, a
 * status area with a spinner, a retry button and a read label. These views are built once, at
 * construction. setMessageModel then fills and sizes the bubble and asks for layout, which places
 * it from the avatar's frame and the model's status. The row height is worked out separately from
 * the model alone, so its sums must be kept in step with the layout. Retry goes through a dialog
 * before resendTapped is emitted.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"

#include "Common/KTStyle.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatAudioBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatLocationBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatTextBubbleView.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatVideoBubbleView.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <cmath>

namespace {
constexpr double kStatusSize = 20;
}  // namespace

EMChatViewCell::EMChatViewCell(const MessageModelPtr& model, const QString& reuseIdentifier, QWidget* parent)
    : EMChatViewBaseCell(model, reuseIdentifier, parent)
{
    // The base ran its own part of the set-up; this adds the row's.
    setupSubviewsForMessageModel(model);
    headImageView()->setClipsToBounds(true);
    // Half the avatar's side as radius turns the square into a circle.
    headImageView()->setCornerRadius(kHeadImageSize / 2);
}

void EMChatViewCell::setupSubviewsForMessageModel(const MessageModelPtr& model)
{
    EMChatViewBaseCell::setupSubviewsForMessageModel(model);
    // A repeated call must not add the views twice. Both are tested because one's own message of
    // an unlisted type has a status area but no bubble.
    if (m_activityView || bubbleView())
        return;
    // Received rows get no status area, so code that uses m_activityView or its children has to
    // test for it first.
    if (model && model->isSender) {
        m_activityView = new kit::View(QRectF(0, 0, kStatusSize, kStatusSize));
        m_activityView->setHidden(true);
        contentView()->addSubview(m_activityView);

        m_retryButton = kit::Button::buttonWithType(kit::Button::System);
        m_retryButton->setFrame(QRectF(0, 0, kStatusSize, kStatusSize));
        m_retryButton->setBackgroundImage(kit::Image::named(QStringLiteral("messagesendfailure")));
        m_retryButton->addTarget(this, &EMChatViewCell::retryButtonPressed, kit::ControlEventTouchUpInside);
        m_activityView->addSubview(m_retryButton);

        m_activtiy = new kit::ActivityIndicator(kit::ActivityIndicator::Gray);
        m_activtiy->setBackgroundColor(Qt::transparent);
        m_activityView->addSubview(m_activtiy);

        m_hasRead = new kit::Label(QRectF(0, 0, kStatusSize, kStatusSize));
        m_hasRead->setTextAlignment(kit::TextAlignment::Center);
        m_hasRead->setFont(KTStyle::chatNameFont());
        m_hasRead->sizeToFit();
        m_activityView->addSubview(m_hasRead);
    }
    if (EMChatBaseBubbleView* bubble = bubbleViewForMessageModel(model)) {
        setBubbleView(bubble);
        contentView()->addSubview(bubble);
    }
}

// The returned bubble has no parent yet; the caller must add it to a view. A new type needs a case
// here, in bubbleViewHeightForMessageModel and in cellIdentifierForMessageModel, or rows get a
// wrong height or are reused with the wrong bubble.
EMChatBaseBubbleView* EMChatViewCell::bubbleViewForMessageModel(const MessageModelPtr& model)
{
    switch (model ? model->type : 0) {
        case 1:
            return new EMChatTextBubbleView;
        case 2:
            return new EMChatImageBubbleView;
        case 3:
            return new EMChatVideoBubbleView;
        case 4:
            return new EMChatLocationBubbleView;
        case 5:
            return new EMChatAudioBubbleView;
        default:
            return nullptr;
    }
}

// The height functions are static and so not dispatched by the bubble's class, which is why the
// type is switched on again.
double EMChatViewCell::bubbleViewHeightForMessageModel(const MessageModelPtr& model)
{
    switch (model ? model->type : 0) {
        case 1:
            return EMChatTextBubbleView::heightForBubbleWithObject(model);
        case 2:
            return EMChatImageBubbleView::heightForBubbleWithObject(model);
        case 3:
            // The video bubble declares no height of its own, so this is the image bubble's.
            return EMChatVideoBubbleView::heightForBubbleWithObject(model);
        case 4:
            return EMChatLocationBubbleView::heightForBubbleWithObject(model);
        case 5:
            return EMChatAudioBubbleView::heightForBubbleWithObject(model);
        default:
            return 40;
    }
}

double EMChatViewCell::tableView(kit::TableView*, const kit::IndexPath&, const MessageModelPtr& model)
{
    // The fraction is dropped before the margins are added: a bubble of 120.6 counts as 120 and
    // gives a row of 120 + 25 + 8 = 153. One of 32 falls under the minimum of 60 and gives 68.
    const double bubble = std::trunc(bubbleViewHeightForMessageModel(model));
    // Such a row shows the sender's name and starts its bubble lower, hence the larger minimum.
    const bool receivedInGroup = model && !model->isSender && model->messageType != 0;
    const double minimum = receivedInGroup ? 80 : 60;
    return std::max(minimum, bubble + 25) + 8;
}

void EMChatViewCell::setMessageModel(const MessageModelPtr& model)
{
    EMChatViewBaseCell::setMessageModel(model);
    // For messageType 0 the base has already hidden the label, so its text can stay as it was.
    if (model && model->messageType != 0) {
        nameLabel()->setText(model->nickName);
        nameLabel()->setHidden(model->isSender);
    }
    if (bubbleView()) {
        // The model goes in before sizeToFit, which measures it. Layout later moves the bubble but
        // keeps this size.
        bubbleView()->setModel(model);
        bubbleView()->sizeToFit();
    }
    setNeedsLayout();
}

void EMChatViewCell::layoutSubviews()
{
    EMChatViewBaseCell::layoutSubviews();
    const MessageModelPtr model = messageModel();
    if (!bubbleView() && !m_activityView)
        return;
    // Without a bubble, an empty frame at the avatar's left edge takes its place so that the
    // status can still be positioned.
    QRectF bubble = bubbleView() ? bubbleView()->frame() : QRectF(headImageView()->frame().left(), 0, 0, 0);
    // With the avatar at 8 this gives 18; a received group message is moved on to 25, below the
    // top of the name.
    bubble.moveTop(headImageView()->frame().top() + 10);
    if (model && model->isSender) {
        layoutStatus(bubble);
    } else {
        // The peer's avatar ends at 10 + 40 = 50, which leaves a gap of 10.
        bubble.moveLeft(60);
        if (model && model->messageType != 0)
            bubble.moveTop(25);
        if (bubbleView())
            bubbleView()->setFrame(bubble);
    }
}

// Needs a stored model, which layoutSubviews tests before the call. The caller's rectangle is
// moved in place.
void EMChatViewCell::layoutStatus(QRectF& bubble)
{
    const MessageModelPtr model = messageModel();
    if (m_activityView) {
        // Hidden first, so that a reused row does not keep the read label of its previous message;
        // only status 2 can show it again.
        m_hasRead->setHidden(true);
        const bool read = model->message && model->message->isReadAcked();
        // Status 1 shows the spinner, 2 the read label once the message is acknowledged, and 0 and
        // 3 the retry button. Another value leaves the spinner and the button as they were.
        switch (model->status()) {
            case 1:
                m_activityView->setHidden(false);
                m_activtiy->setHidden(false);
                m_activtiy->startAnimating();
                m_retryButton->setHidden(true);
                break;
            case 2:
                m_activtiy->stopAnimating();
                m_retryButton->setHidden(true);
                // Until the acknowledgement is there, the whole area is hidden.
                m_activityView->setHidden(!read);
                m_hasRead->setHidden(!read);
                break;
            case 0:
            case 3:
                m_activityView->setHidden(false);
                m_activtiy->stopAnimating();
                m_activtiy->setHidden(true);
                m_retryButton->setHidden(false);
                break;
            default:
                break;
        }
    }
    // Positions run leftwards from the avatar, so the bubble has to be placed before the status:
    // with the avatar at 270, a bubble 100 wide starts at 160 and a status 20 wide at 135.
    bubble.moveLeft(headImageView()->frame().left() - bubble.width() - 10);
    if (bubbleView())
        bubbleView()->setFrame(bubble);
    if (m_activityView) {
        QRectF status = m_activityView->frame();
        // The width is settled before the left edge, which is counted back from it.
        status.setWidth(m_hasRead->isHidden() ? kStatusSize : m_hasRead->frame().width());
        status.moveLeft(bubble.left() - status.width() - 5);
        status.moveTop(bubble.center().y() - status.height() / 2);
        m_activityView->setFrame(status);
    }
}

void EMChatViewCell::retryButtonPressed(kit::Button*)
{
    auto* dialog = new KTAlertView(QStringLiteral("提示"), QStringLiteral("取消"), QStringLiteral("重发"),
                                   QStringLiteral("重发该消息?"));
    // The choice comes back through KTAlertView_withButtonIndex, so nothing is resent here.
    dialog->setDelegate(this);
    dialog->show();
}

void EMChatViewCell::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    // Any other index resends nothing, but the dialog is removed either way.
    if (buttonIndex == 1)
        emit resendTapped(messageModel());
    alertView->removeFromSuperview();
}
