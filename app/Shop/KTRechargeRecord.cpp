/*
 * Shows the recharge orders in a table and starts payment for an unpaid one. Once the view has
 * loaded, the list is requested, and its answer fills m_listArray, which the table's data source
 * methods read. A tap on a card's pay button is traced back to its order through the button's tag.
 * The order's current pay data are then requested, and a successful answer goes to the payment
 * dispatch with this screen as the paying one. Both requests report back through callbacks that
 * may arrive after the screen has gone.
 */
#include "Shop/KTRechargeRecord.h"

#include "Common/KTCommonResources.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTPaymentDispatch.h"
#include "Shop/KTRechargeListCell.h"
#include "Shop/KTShopAnswers.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"

namespace {

using KTStyle::H;
using KTStyle::W;

// Added to the row number to make a pay button's tag: row 3 has tag 9003, and the tap handler
// subtracts the same number to get 3 again.
constexpr int kKTRechargeRecordWaitForPayTagStart = 9000;

const QString kCell = QStringLiteral("recordListCell");

}  // namespace

KTRechargeRecord::KTRechargeRecord(QObject* parent) : KTViewController(parent) {}

KTRechargeRecord::~KTRechargeRecord()
{
    // The background view is created without a parent and joins the view tree only in
    // initSubViews, so one that was never added needs handling here. The QPointer is null if the
    // view was never made or is already destroyed.
    KTDeleteUnparented(m_backgroundView);
}

void KTRechargeRecord::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
    loadRecordListData();
}

void KTRechargeRecord::setNavigationBar()
{
    KTCommonResources::load();
    setTitle(QStringLiteral("充值记录"));
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTRechargeRecord::onClickLeftButtonItem));
}

void KTRechargeRecord::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTRechargeRecord::initSubViews()
{
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(recordList());
}

kit::View* KTRechargeRecord::backgroundView()
{
    if (!m_backgroundView) {
        m_backgroundView = new kit::View(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_backgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_backgroundView;
}

kit::TableView* KTRechargeRecord::recordList()
{
    if (!m_recordList) {
        m_recordList = new kit::TableView(backgroundView()->bounds(), kit::TableView::Plain);
        m_recordList->setBackgroundColor(kit::Color::clear());
        m_recordList->setSeparatorStyle(kit::TableView::SeparatorNone);
        m_recordList->setShowsVerticalScrollIndicator(false);
        m_recordList->setTableFooterView(new kit::View);
        m_recordList->setDataSource(this);
        m_recordList->setDelegate(this);
    }
    return m_recordList;
}

// --- the list ---------------------------------------------------------------------------

void KTRechargeRecord::loadRecordListData()
{
    // Both callbacks share this settle function and call it before anything else. They use self
    // only when it returns true, with no null check of their own, so that test must stay ahead of
    // every use of self.
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在加载"));
    QPointer<KTRechargeRecord> self = this;
    KTIndentInterface::sharedKTIndentInterface().rechargeGetlist(
        [self, settle](const QJsonValue& reply) {
            if (settle())
                self->listAnswered(reply);
        },
        [self, settle](const kit::HttpError&) {
            if (settle())
                KTScreenFeedback::showNetworkToast(self->backgroundView());
        });
}

void KTRechargeRecord::listAnswered(const QJsonValue& reply)
{
    KT_LOG(QStringLiteral("rechargeGetlist = %1").arg(kit::describe(kit::Log::redacted(reply))));
    const KTOrderAnswer answer = KTOrderAnswer::read(reply);
    // An ignored answer ends quietly, while any other outcome except Done shows the answer's own
    // notice. Only Done goes on to read orders.
    if (answer.is(KTShopAnswer::Outcome::Ignored))
        return;
    if (!answer.is(KTShopAnswer::Outcome::Done)) {
        KTScreenFeedback::showNotice(backgroundView(), backgroundView()->bounds(), answer.notice, 2);
        return;
    }
    // A missing or wrongly typed "orderList" becomes an empty array here, so it ends like an empty
    // list, without a reload.
    const QJsonArray orders = reply.toObject().value(QStringLiteral("orderList")).toArray();
    if (orders.isEmpty())
        return;
    // Orders are added to those already held, so loading a second time without clearing
    // m_listArray would list them twice.
    for (const QJsonValue& order : orders)
        if (order.isObject())  // anything else is no order
            m_listArray.append(KTRechargeListModel::detailModelWithDict(order));
    recordList()->reloadData();
}

kit::TableViewCell* KTRechargeRecord::cellForRowAtIndexPath(kit::TableView* table,
                                                            const kit::IndexPath& indexPath)
{
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // class; either way a new card is made.
    auto* cell = qobject_cast<KTRechargeListCell*>(table->dequeueReusableCell(kCell));
    if (!cell)
        cell = new KTRechargeListCell(kit::TableViewCell::StyleDefault, kCell);
    const int row = indexPath.row;
    // A row outside the list still gets a card, since the table is owed a cell, but without order
    // data or a tag.
    if (row < 0 || row >= m_listArray.size())
        return cell;
    cell->setListModel(m_listArray.at(row));
    cell->waitForPay()->addTarget(this, &KTRechargeRecord::onClickWaitForPay, kit::ControlEventTouchUpInside);
    // Set on every pass because a reused card may now stand for another row, and an old tag would
    // pay for the wrong order.
    cell->waitForPay()->setTag(kKTRechargeRecordWaitForPayTagStart + row);
    return cell;
}

double KTRechargeRecord::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    // The card takes 155 * s + 1 of this, which leaves a gap of 10 below it.
    return 155 * kit::Screen::s() + 11;
}

// --- paying later -----------------------------------------------------------------------

void KTRechargeRecord::onClickWaitForPay(kit::Button* button)
{
    if (!button)
        return;
    const int row = button->tag() - kKTRechargeRecordWaitForPayTagStart;
    // The range check also stops a button that never got its tag: tag 0 gives row -9000.
    if (row < 0 || row >= m_listArray.size())
        return;
    checkRechargeStatusWithOrderID(m_listArray.at(row).ordId());
}

void KTRechargeRecord::checkRechargeStatusWithOrderID(const QString& orderId)
{
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在加载"));
    QPointer<KTRechargeRecord> self = this;
    KTIndentInterface::sharedKTIndentInterface().rechargeGetstatesWithOrdId(
        orderId,
        [self, settle, orderId](const QJsonValue& reply) {
            if (!settle())
                return;
            KT_LOG(QStringLiteral("rechargeGetstates=>%1").arg(kit::describe(kit::Log::redacted(reply))));
            if (KTOrderAnswer::read(reply).is(KTShopAnswer::Outcome::Done))
                self->entryPaymentWithPayInfo(reply, orderId);
        },
        [self, settle](const kit::HttpError&) {
            if (settle())
                KTScreenFeedback::showNetworkToast(self->backgroundView());
        });
}

void KTRechargeRecord::entryPaymentWithPayInfo(const QJsonValue& payInfo, const QString& orderId)
{
    // The pay mode comes from the fresh answer, because the list model's ordPaymode is already an
    // image name and no longer a mode code.
    KTPaymentDispatch::shared().judgePayModeBy(this, kit::describe(kit::valueAt(payInfo, {"paymode"})),
                                               payInfo, orderId);
}
