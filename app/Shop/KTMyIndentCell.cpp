/*
 * Builds the table rows that show one package order, either plain or with cancel and pay buttons
 * below. Both public constructors hand a Kind to the protected one, which creates the subviews
 * once; the screen then fills them through the accessors. Each row of text is placed from the
 * bottom of the one above, so the order of creation matters. The frames are computed from W() and
 * the scale s while the cell is constructed, and nothing here lays them out again.
 */
#include "Shop/KTMyIndentCell.h"

#include "Common/KTStyle.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

using KTStyle::W;

kit::Label* label(const QRectF& frame, QWidget* parent, const QFont& font)
{
    auto* l = new kit::Label(frame, parent);
    l->setFont(font);
    return l;
}

kit::Button* rowButton(const QRectF& frame, QWidget* parent, const QString& title, const QColor& color,
                       const QColor& border)
{
    auto* button = new kit::Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(color);
    button->titleLabel()->setFont(KTStyle::smallButtonFont());
    button->setBorderWidth(1);
    button->setBorderColor(border);
    button->setCornerRadius(5);
    button->setMasksToBounds(true);
    return button;
}

}  // namespace

KTMyIndentCell::KTMyIndentCell(Style style, const QString& reuseIdentifier)
    : KTMyIndentCell(style, reuseIdentifier, Kind::Plain)
{
}

KTMyIndentCell::KTMyIndentCell(Style style, const QString& reuseIdentifier, Kind kind)
    : kit::TableViewCell(style, reuseIdentifier)
{
    initCellViewWithState(kind);
}

// The returned view is also a ruler: later views take their top from its frame.
kit::View* KTMyIndentCell::line(double y)
{
    auto* view = new kit::View(QRectF(0, y, W(), 1), this);
    view->setBackgroundColor(KTStyle::orderLineGrey());
    return view;
}

void KTMyIndentCell::initCellViewWithState(Kind kind)
{
    const double s = kit::Screen::s();
    const double w = W();
    // The cell's own height when its views are built (the standard row).
    const double built = frame().height();
    // Made without a parent because its container depends on the kind: contentView() for a plain
    // row, the cell itself for a row with buttons.
    m_orangeView = new kit::View(QRectF(1, 0, 20, 35 * s));
    m_orangeView->setBackgroundColor(kit::Color::whiteColor());
    if (kind == Kind::Plain)
        contentView()->addSubview(m_orangeView);
    else
        addSubview(m_orangeView);
    // The name and the state share one band. With w = 375 the name spans 10 to 303 and the state
    // starts at 304, so a change to one width has to be matched in the other.
    m_indentNamer = label(QRectF(10, 0, w - w / 5 - 7, 35 * s), this, KTStyle::orderTitleFont());
    // A long package name shows whole, in a smaller size, rather than cut.
    m_indentNamer->setAdjustsFontSizeToFitWidth(true);
    m_indentNamer->setMinimumScaleFactor(0.5);
    m_indentStateLabel = label(QRectF(4 * w / 5, 0, w / 5, 35 * s), this, KTStyle::orderStateFont());
    m_indentStateLabel->setTextColor(KTStyle::green());
    // Only a plain row lets the state wrap to a second line; setStateText shrinks the font when
    // the lines allowed here do not fit.
    m_indentStateLabel->setNumberOfLines(kind == Kind::Plain ? 2 : 1);
    m_topLine = line(m_indentNamer->frame().height());
    // With s = 1 the top line takes 35 to 36 and the four detail rows follow at 36, 66, 96 and
    // 126, which puts the middle line at 156.
    m_indentNumberLabel = label(QRectF(10, 36 * s, w, 30 * s), this, KTStyle::detailFont());
    const double rowHeight = m_indentNumberLabel->frame().height();
    m_tradeTimeLabel =
        label(QRectF(10, m_indentNumberLabel->frame().bottom(), w, rowHeight), this, KTStyle::detailFont());
    m_indentTimeLabel =
        label(QRectF(10, m_tradeTimeLabel->frame().bottom(), w, rowHeight), this, KTStyle::detailFont());
    m_indentChannelName =
        label(QRectF(10, m_indentTimeLabel->frame().bottom(), w, rowHeight), this, KTStyle::detailFont());
    m_middleLine = line(m_indentChannelName->frame().bottom());
    // Ends 20 * s before the right edge, leaving room for the 15 * s pay mode icon and a 5 * s
    // margin.
    m_indentPhoneNumebr = label(QRectF(10, m_middleLine->frame().top() + 1, w - 20 * s - 10, 35 * s), this,
                                KTStyle::orderTitleFont());
    m_paymodeImageView =
        new kit::ImageView(QRectF(m_indentPhoneNumebr->frame().right(),
                                  m_indentPhoneNumebr->frame().top() + 10 * s, 15 * s, 15 * s),
                           this);
    // A plain row stops here, so its bottom line and both buttons stay null and callers must check
    // them.
    if (kind == Kind::Plain)
        return;
    m_bottomLine = line(m_indentPhoneNumebr->frame().bottom() + 1);
    kit::View* bottom = m_bottomLine;
    // With w = 375 cancel spans 195 to 270 and pay 290 to 365. The gap above them depends on the
    // cell's height at construction, not on the height the table gives it later.
    m_cancelBtn = rowButton(QRectF(w - 30 - 2 * w / 5, bottom->frame().top() + 1 + built / 8, w / 5, 25 * s),
                            this, QStringLiteral("取消订单"), kit::Color::black(), KTStyle::orderLineGrey());
    m_payBtn =
        rowButton(QRectF(m_cancelBtn->frame().left() + w / 5 + 20, m_cancelBtn->frame().top(), w / 5, 25 * s),
                  this, QStringLiteral("立即支付"), KTStyle::green(), KTStyle::green());
}

// Starts again from the full size, since a reused row may still have the smaller font of its last
// state, then drops one point at a time while the text is cut. From 14 it can try 13, 12, 11 and
// 10, and stops there even if the text still does not fit.
void KTMyIndentCell::setStateText(const QString& text)
{
    // Two lines of the state's size are taller than the name's band (our CJK face sets its
    // lines wider apart than the phone's font): "已支付,待确认" would lose its second line.
    m_indentStateLabel->setFont(KTStyle::orderStateFont());
    m_indentStateLabel->setText(text);
    for (double size = kit::Font::pointSize(KTStyle::orderStateFont()) - 1;
         m_indentStateLabel->isTruncated() && size >= 10; --size)
        m_indentStateLabel->setFont(KTStyle::orderStateFont(size));
}

// The kind has to come through the constructor: the views are built while the base is constructed,
// when an override in this class could not be reached yet.
KTMyIndentButtonCell::KTMyIndentButtonCell(Style style, const QString& reuseIdentifier)
    : KTMyIndentCell(style, reuseIdentifier, Kind::WithButtons)
{
}
