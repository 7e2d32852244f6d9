/*
 * Shows a pop-up with a dimmed backdrop whose table lists a located address and, when the data
 * holds a second element, earlier purchase addresses. The constructor builds the view tree without
 * geometry, and show() later attaches it to a container and sets every frame. The table callbacks
 * read m_dataAry afresh each time, one section per element. Replacing the array does not reload
 * the table, so the data belongs in place before show(), or the caller reloads through table(). A
 * row tap reports to the delegate and then ends the pop-up.
 */
#include "Shop/KTChangeAddressAlertView.h"

#include "Common/KTStyle.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

const QString kCellID = QStringLiteral("cellID");
const QString kAddressNetworkName = QStringLiteral("OlvanoWiFi");

}  // namespace

KTChangeAddressAlertView::KTChangeAddressAlertView(const QRectF& frame, const QString& title)
    : kit::View(frame)
{
    setBackgroundColor(KTStyle::alertDim());
    initSubviewsWithTitle(title);
}

kit::View* KTChangeAddressAlertView::backView()
{
    if (!m_backView) {
        m_backView = new kit::View;
        m_backView->setCornerRadius(7);
        // Without clipping, the square corners of the title, table and button inside would draw
        // over the rounded ones.
        m_backView->setClipsToBounds(true);
    }
    return m_backView;
}

kit::Label* KTChangeAddressAlertView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = new kit::Label;
        m_titleLabel->setBackgroundColor(kit::Color::whiteColor());
        m_titleLabel->setTextAlignment(kit::TextAlignment::Center);
    }
    return m_titleLabel;
}

kit::View* KTChangeAddressAlertView::linview()
{
    if (!m_linview) {
        m_linview = new kit::View;
        m_linview->setBackgroundColor(KTStyle::paleLineGrey());
    }
    return m_linview;
}

void KTChangeAddressAlertView::initSubviewsWithTitle(const QString& title)
{
    addSubview(backView());
    backView()->addSubview(titleLabel());
    titleLabel()->setText(title);
    backView()->addSubview(linview());
    // The empty rectangle is only a placeholder; show() computes the real frame from the screen
    // scale and the style.
    m_table = new kit::TableView(QRectF(), kit::TableView::Plain);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setRowHeight(30);
    m_table->setTableFooterView(new kit::View);
    m_table->setSeparatorStyle(kit::TableView::SeparatorNone);
    backView()->addSubview(m_table);
    m_cancelBtn = new kit::Button;
    m_cancelBtn->setTitle(QStringLiteral("取消"));
    m_cancelBtn->setTitleColor(kit::Color::black());
    m_cancelBtn->setBackgroundColor(kit::Color::whiteColor());
    m_cancelBtn->setBorderWidth(1);
    m_cancelBtn->setBorderColor(KTStyle::paleLineGrey());
    backView()->addSubview(m_cancelBtn);
}

void KTChangeAddressAlertView::show(QWidget* container, unsigned style)
{
    const double s = kit::Screen::s();
    const QRectF screen = kit::Screen::mainScreen().bounds();
    const QRectF bounds(QPointF(0, 0), container->size());
    setCenter(bounds.center());
    // A kit view takes the pop-up through its own addSubview(), while a plain QWidget can only be
    // made its Qt parent. setParent() hides a widget, which is one reason the explicit show call
    // has to come after this step.
    if (auto* view = dynamic_cast<kit::View*>(container))
        view->addSubview(this);
    else
        setParent(container);
    raise();
    // Qualified because the two-argument show() of this class hides the inherited one.
    QWidget::show();

    const double width = screen.width() - 60 * s;
    const bool compact = style == kCompactStyle;
    // Title and button take 40 * s each, and the table gets the rest. With s = 1 the compact box
    // is 140 high with a table of 60, exactly one header of 30 and one row of 30; the full box is
    // 230 high with a table of 150.
    const double height = compact ? 80 * s + 60 : 230 * s;
    QRectF box(30 * s, screen.height() / 5, width, height);
    if (compact)
        box.moveCenter(QPointF(frame().center().x(), frame().center().y() - 32));
    backView()->setFrame(box);
    titleLabel()->setFrame(QRectF(0, 0, width, 40 * s));
    linview()->setFrame(QRectF(0, titleLabel()->frame().bottom() - 1, width, 1));
    m_table->setFrame(QRectF(0, titleLabel()->frame().bottom(), width, compact ? 60 : height - 80 * s));
    m_cancelBtn->setFrame(QRectF(0, m_table->frame().bottom(), width, 40 * s));
}

QJsonArray KTChangeAddressAlertView::historyList() const
{
    // toArray() yields an empty array when "channelList" is absent or is not a list, so callers
    // can use its size without a check.
    return kit::valueAt(m_dataAry.at(1), {"channelList"}).toArray();
}

int KTChangeAddressAlertView::historyCount() const
{
    if (m_dataAry.size() < 2)
        return 0;
    const qint64 count = kit::integerValue(kit::valueAt(m_dataAry.at(1), {"count"}));
    // The clamp keeps row indexes valid for historyList(): a count of 5 with 3 entries gives 3, a
    // count of 2 with 10 entries gives 2, and a negative count gives 0.
    return int(std::clamp<qint64>(count, 0, historyList().size()));
}

int KTChangeAddressAlertView::numberOfSectionsInTableView(kit::TableView*)
{
    return int(m_dataAry.size());
}

int KTChangeAddressAlertView::numberOfRowsInSection(kit::TableView*, int section)
{
    return section == 0 ? 1 : historyCount();
}

kit::TableViewCell* KTChangeAddressAlertView::cellForRowAtIndexPath(kit::TableView* table,
                                                                    const kit::IndexPath& indexPath)
{
    kit::TableViewCell* cell = table->dequeueReusableCell(kCellID);
    if (!cell)
        cell = new kit::TableViewCell(kit::TableViewCell::StyleDefault, kCellID);
    cell->textLabel()->setTextColor(kit::Color::gray());
    if (indexPath.section == 0) {
        const QString located = kit::describe(m_dataAry.at(0));
        // A located address of one space counts as unnamed and gets the network name. The
        // substitution is for display only: a tap passes on the stored value.
        cell->textLabel()->setText(located == u" " ? kAddressNetworkName : located);
    } else {
        KT_LOG(QStringLiteral("历史地址: %1").arg(kit::describe(m_dataAry)));
        cell->textLabel()->setText(
            kit::describe(kit::valueAt(historyList().at(indexPath.row), {"channel_name"})));
    }
    return cell;
}

QWidget* KTChangeAddressAlertView::viewForHeaderInSection(kit::TableView* table, int section)
{
    auto* header = new kit::View(QRectF(0, 0, table->frame().width(), 30));
    auto* label = new kit::Label(QRectF(13 * kit::Screen::s(), 0, header->frame().width(), 30), header);
    label->setBackgroundColor(kit::Color::whiteColor());
    label->setFont(KTStyle::addressHeaderFont());
    label->setText(section == 0 ? QStringLiteral("定位地址：") : QStringLiteral("历史购买地址："));
    return header;
}

double KTChangeAddressAlertView::heightForFooterInSection(kit::TableView*, int section)
{
    // The 20-high gap separates the two sections, so it exists only when both do.
    // viewForFooterInSection() tests the same condition, and the two must stay in step.
    return section == 0 && m_dataAry.size() == 2 ? 20 : 0;
}

QWidget* KTChangeAddressAlertView::viewForFooterInSection(kit::TableView* table, int section)
{
    if (section != 0 || m_dataAry.size() != 2)
        return nullptr;
    auto* footer = new kit::View(QRectF(0, 0, table->frame().width(), 20));
    footer->setBackgroundColor(kit::Color::whiteColor());
    return footer;
}

void KTChangeAddressAlertView::didSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    KTChangeAddressAlertViewDelegate* delegate = m_delegate.get();
    if (indexPath.section == 0) {
        if (delegate)
            delegate->changeAddressWithChannelDictionary(QJsonObject{{"channel_name", m_dataAry.at(0)}}, 0);
    } else if (indexPath.row < historyCount() && delegate) {
        delegate->changeAddressWithChannelDictionary(historyList().at(indexPath.row).toObject(), 1);
    }
    // The choice may have led anywhere; the pop-up goes on the next turn.
    removeFromSuperview();
    // The table's own call is still on the stack here, and deleting the pop-up at once would
    // destroy that table under it.
    deleteLater();
}
