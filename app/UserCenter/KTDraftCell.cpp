/*
 * Builds a draft row's views once and lays them out again each time the row is filled. The
 * constructor creates the subviews and fixes the time label and the resend button; the photo, text
 * and status get their frames only in setPicterButtonHeith, which stacks them below the time
 * label. The caller supplies the sizes, so they must agree with the row height that the table is
 * given.
 */
#include "UserCenter/KTDraftCell.h"

#include "Common/KTStyle.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"

using KTStyle::s;
using KTStyle::W;

KTDraftCell::KTDraftCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier)
{
    initSubviews();
}

void KTDraftCell::initSubviews()
{
    // The label and button share one strip: with W() 320 and s() 1 the label spans 10 to 240 and
    // the button 240 to 310, leaving 10 at the right.
    m_timeLabel = new kit::Label(QRectF(10, 0, W() - 20 - 70 * s(), 30 * s()));
    m_timeLabel->setFont(KTStyle::largeTitleFont());
    m_timeLabel->setTextColor(KTStyle::timeGrey());
    addSubview(m_timeLabel);

    const QRectF time = m_timeLabel->frame();
    // Starting 5 down and being 10 shorter than the label centres the button in the strip.
    m_resendButton = new kit::Button(QRectF(time.right(), 5, 70 * s(), 30 * s() - 10));
    m_resendButton->setTitle(QStringLiteral("重发"));
    m_resendButton->setTitleColor(KTStyle::green());
    m_resendButton->setCornerRadius(10);
    m_resendButton->setMasksToBounds(true);
    m_resendButton->setBorderWidth(2);
    m_resendButton->setBorderColor(KTStyle::green());
    addSubview(m_resendButton);

    m_picterButton = new kit::Button;
    addSubview(m_picterButton);

    m_contentLabel = new kit::Label;
    m_contentLabel->setFont(KTStyle::secondaryFont());
    m_contentLabel->setTextColor(KTStyle::contentGrey());
    m_contentLabel->setNumberOfLines(3);
    addSubview(m_contentLabel);

    m_statuesLabel = new kit::Label;
    m_statuesLabel->setTextColor(KTStyle::draftStatusRed());
    addSubview(m_statuesLabel);
}

void KTDraftCell::setPicterButtonHeith(double side, double textHeight, const QString& timeText,
                                       const QString& text, const QString& statusText,
                                       const QString& imagePath)
{
    const QRectF time = m_timeLabel->frame();
    // A reused row keeps no photo of the draft it showed before.
    m_picterButton->setBackgroundImage(kit::Image());
    // Comparing a double with 0 is exact here, since the model returns a literal zero for a draft
    // without attachments.
    if (side == 0) {
        m_picterButton->setFrame(QRectF());
        m_picterButton->setHidden(true);
        m_contentLabel->setFrame(QRectF(time.left(), time.bottom(), W() - 20, textHeight));
    } else {
        m_picterButton->setHidden(false);
        m_picterButton->setFrame(QRectF(time.left(), time.bottom(), side, side));
        // The text takes what the photo leaves: with W() 320 and side 60 the photo spans 10 to 70
        // and the text 70 to 310.
        m_contentLabel->setFrame(QRectF(m_picterButton->frame().right(), time.bottom(),
                                        W() - 20 - m_picterButton->frame().width(), textHeight));
        if (!imagePath.isEmpty())
            m_picterButton->setBackgroundImage(kit::Image::fromFile(imagePath));
    }
    // The status hangs from the text's bottom, not the photo's, so beside a photo textHeight must
    // be at least `side` or the two overlap.
    m_statuesLabel->setFrame(QRectF(time.left(), m_contentLabel->frame().bottom(), W() - 20, time.height()));
    m_timeLabel->setText(timeText);
    m_contentLabel->setText(text);
    m_statuesLabel->setText(statusText);
}
