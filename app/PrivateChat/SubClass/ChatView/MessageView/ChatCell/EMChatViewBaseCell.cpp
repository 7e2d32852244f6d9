/*
 * Builds what message rows share, an avatar and a name label, and names the reuse identifier by
 * side and kind. setMessageModel stores the model and loads the avatar, and layoutSubviews then
 * places both views by that model's side. The bubble comes from a subclass through setBubbleView.
 * A tap on the avatar is reported with the model last set.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewBaseCell.h"
#include "PrivateChat/SubClass/ChatView/KTChatViewResources.h"

#include "Common/KTStyle.h"
#include "kit/image/WebCache.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {

constexpr double kHeadImageTop = 8;
constexpr double kHeadImageMargin = 10;
constexpr double kNameLabelWidth = 180;

}  // namespace

EMChatViewBaseCell::EMChatViewBaseCell(const MessageModelPtr& model, const QString& reuseIdentifier,
                                       QWidget* parent)
    : kit::TableViewCell(StyleDefault, reuseIdentifier, parent), m_isSender(model && model->isSender)
{
    KTChatViewResources::load();
    auto* tap = new kit::TapGestureRecognizer;
    tap->addTarget(this, &EMChatViewBaseCell::headImagePressed);
    const double x = m_isSender ? bounds().width() - kHeadImageSize - kHeadImageMargin : kHeadImageMargin;
    m_headImageView = new kit::ImageView(QRectF(x, kHeadImageTop, kHeadImageSize, kHeadImageSize));
    kit::addGestureRecognizer(m_headImageView, tap);
    m_headImageView->setUserInteractionEnabled(true);
    m_headImageView->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(m_headImageView);

    m_nameLabel = new kit::Label;
    m_nameLabel->setBackgroundColor(Qt::transparent);
    m_nameLabel->setTextColor(KTStyle::chatGrey());
    m_nameLabel->setTextAlignment(kit::TextAlignment::Left);
    m_nameLabel->setFont(KTStyle::chatNameFont());
    contentView()->addSubview(m_nameLabel);

    // During construction a virtual call would not reach a subclass's override, so a subclass has
    // to run its own set-up from its own constructor. This part then runs a second time, which
    // only sets the frame again.
    EMChatViewBaseCell::setupSubviewsForMessageModel(model);
}

void EMChatViewBaseCell::setupSubviewsForMessageModel(const MessageModelPtr& model)
{
    const bool own = model && model->isSender;
    // A first position only: layoutSubviews sets the left edge again from the current row width,
    // but keeps the top and size given here.
    m_headImageView->setFrame(QRectF(own ? bounds().width() - kHeadImageSize - kHeadImageMargin : 0,
                                     kHeadImageTop, kHeadImageSize, kHeadImageSize));
}

void EMChatViewBaseCell::setMessageModel(const MessageModelPtr& model)
{
    m_messageModel = model;
    // The name is hidden without a model or for messageType 0; for other types EMChatViewCell
    // decides again by sender.
    m_nameLabel->setHidden(!model || model->messageType == 0);
    kit::WebCache::setImageWithURL(m_headImageView, model ? model->headImageURL : QUrl(),
                                   kit::Image::named(QStringLiteral("DefaultHeadImage")));
}

void EMChatViewBaseCell::layoutSubviews()
{
    kit::TableViewCell::layoutSubviews();
    QRectF head = m_headImageView->frame();
    // Until a model is set, the side given at creation decides.
    const bool own = m_messageModel ? m_messageModel->isSender : m_isSender;
    // In a row 320 wide, one's own avatar goes to 320 - 40 - 10 = 270 and a peer's to 10.
    head.moveLeft(own ? bounds().width() - head.width() - kHeadImageMargin : kHeadImageMargin);
    m_headImageView->setFrame(head);
    // Run for the height alone, since the next step replaces the width with the fixed 180.
    m_nameLabel->sizeToFit();
    m_nameLabel->setFrame(
        QRectF(head.width() + 25, head.top(), kNameLabelWidth, m_nameLabel->frame().height()));
}

void EMChatViewBaseCell::headImagePressed(kit::TapGestureRecognizer*)
{
    emit avatarTapped(m_messageModel);
}

// The identifier must tell apart whatever a cell fixes at creation, or a reused row would hold the
// wrong bubble. Type 2 from a peer gives MessageCellReceiverImage; a null model or an unlisted
// type gives the side without a kind.
QString EMChatViewBaseCell::cellIdentifierForMessageModel(const MessageModelPtr& model)
{
    QString id = QStringLiteral("MessageCell");
    id += model && model->isSender ? QStringLiteral("Sender") : QStringLiteral("Receiver");
    switch (model ? model->type : 0) {
        case 1:
            return id + QStringLiteral("Text");
        case 2:
            return id + QStringLiteral("Image");
        case 3:
            return id + QStringLiteral("Video");
        case 4:
            return id + QStringLiteral("Location");
        case 5:
            return id + QStringLiteral("Audio");
        default:
            return id;
    }
}

double EMChatViewBaseCell::tableView(kit::TableView*, const kit::IndexPath&, const MessageModelPtr&)
{
    return 48;
}
