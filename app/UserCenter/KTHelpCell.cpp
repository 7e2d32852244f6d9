/*
 * Draws one help entry that folds and unfolds: a question button, and below it a panel with the
 * answer and an optional link. The accessors create the views on first use, and initSubviews nests
 * them. The text and url are only stored by their setters, so layoutCellFrameInShowOrHiddenWith
 * has to be called afterwards to size the panel for the new content.
 */
#include "UserCenter/KTHelpCell.h"

#include "Common/KTStyle.h"

#include "UserCenter/KTUserCenterResources.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMetrics.h"

namespace {

using KTStyle::W;

using KTStyle::s;

}  // namespace

// The fold height is set before initSubviews runs, because the background and the button take
// their height from it.
KTHelpCell::KTHelpCell(Style style, const QString& reuseIdentifier, double foldCellHeight)
    : kit::TableViewCell(style, reuseIdentifier), m_cellHeight(foldCellHeight)
{
    initSubviews();
}

void KTHelpCell::initSubviews()
{
    KTUserCenterResources::load();
    addSubview(helpCellBackgroundView());
    helpCellBackgroundView()->addSubview(button());
    helpCellBackgroundView()->addSubview(textViewBackGroundView());
    textViewBackGroundView()->addSubview(contentLabel());
    textViewBackGroundView()->addSubview(webButton());
}

void KTHelpCell::setContentText(const QString& text)
{
    m_contentText = text;
    contentLabel()->setText(text);
}

kit::View* KTHelpCell::helpCellBackgroundView()
{
    if (!m_helpCellBackgroundView) {
        m_helpCellBackgroundView = new kit::View(QRectF(0, 0, W(), m_cellHeight));
        m_helpCellBackgroundView->setBackgroundColor(kit::Color::whiteColor());
    }
    return m_helpCellBackgroundView;
}

kit::Button* KTHelpCell::button()
{
    if (!m_button) {
        m_button = new kit::Button(QRectF(0, 0, W(), m_cellHeight));
        m_button->setBackgroundColor(kit::Color::whiteColor());
        m_button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        m_button->titleLabel()->setFont(KTStyle::bodyFont());
        m_button->setTitleColor(KTStyle::rowTitleText());
        m_button->setImage(kit::Image::named(QStringLiteral("UserCenterHellArrowsNormal")));
        m_button->setImage(kit::Image::named(QStringLiteral("UserCenterHellArrowsSelected")),
                           kit::ControlStateSelected);
        // The arrow is pushed to the right edge: with W() at 320 and s() at 1, insets of 290 and
        // 10 leave it 20. The title's right inset is the same 20, which keeps long questions off
        // the arrow.
        m_button->setImageEdgeInsets({0, W() - 20 - 10 * s(), 0, 10});
        m_button->setTitleEdgeInsets({0, 0, 0, 10 * s() + 10});
    }
    return m_button;
}

kit::View* KTHelpCell::textViewBackGroundView()
{
    if (!m_textViewBackGroundView) {
        // Starts with an empty frame, as do the label and the link inside it, so the panel takes
        // no room until the cell is opened.
        m_textViewBackGroundView = new kit::View(QRectF());
        m_textViewBackGroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_textViewBackGroundView;
}

kit::Label* KTHelpCell::contentLabel()
{
    if (!m_contentLabel) {
        m_contentLabel = new kit::Label(QRectF());
        m_contentLabel->setTextColor(KTStyle::contentGrey());
        m_contentLabel->setFont(KTStyle::detailFont());
        m_contentLabel->setBackgroundColor(kit::Color::clear());
        m_contentLabel->setTextAlignment(kit::TextAlignment::Left);
        // A limit this high lets the answer wrap over as many lines as it needs.
        m_contentLabel->setNumberOfLines(10000);
    }
    return m_contentLabel;
}

kit::Button* KTHelpCell::webButton()
{
    if (!m_webButton) {
        m_webButton = new kit::Button(QRectF());
        m_webButton->setTitle(kWebLinkText);
        m_webButton->titleLabel()->setFont(KTStyle::detailFont());
        m_webButton->setTitleColor(KTStyle::helpLinkBlue());
        m_webButton->setBackgroundColor(kit::Color::clear());
    }
    return m_webButton;
}

// The measuring width and font match contentLabel, so the wrapping is the same. A text 40 high
// gives 55.
double KTHelpCell::calculateContentLabelHeightWithText(const QString& text)
{
    return kit::TextMetrics::boundingRect(text, KTStyle::detailFont(), W() - 20).height() + 15;
}

void KTHelpCell::layoutCellFrameInShowOrHiddenWith(bool open)
{
    if (open) {
        setTextViewAndWebButtonFrameWithTextViewHeight(calculateContentLabelHeightWithText(m_contentText));
        return;
    }
    // Folding must undo each frame that opening sets; otherwise the answer would remain laid out
    // below the question.
    helpCellBackgroundView()->setFrame(QRectF(0, 0, W(), m_cellHeight));
    textViewBackGroundView()->setFrame(QRectF());
    contentLabel()->setFrame(QRectF());
    webButton()->setFrame(QRectF());
}

// Stacks the parts from the answer height h and the fold height F. With h 55 and F 50, a link
// gives a background of 155, a panel from 50 to 155 and the link at 55 within it. Without a link
// the background is 105 and the panel 55. The cell's own frame is not changed here.
void KTHelpCell::setTextViewAndWebButtonFrameWithTextViewHeight(double h)
{
    const double F = m_cellHeight;
    const bool link = !m_url.isEmpty();
    helpCellBackgroundView()->setFrame(QRectF(0, 0, W() - 20, h + (link ? 2 * F : F)));
    textViewBackGroundView()->setFrame(QRectF(0, F, W(), link ? h + F : h));
    contentLabel()->setFrame(QRectF(10, 0, W() - 20, h));
    if (link) {
        const double w = kit::TextMetrics::singleLineWidth(kWebLinkText, KTStyle::detailFont(), W() - 20);
        webButton()->setFrame(QRectF(10, h, w, F));
    } else {
        // Clears the frame left by an earlier item that had a link.
        webButton()->setFrame(QRectF());
    }
}
