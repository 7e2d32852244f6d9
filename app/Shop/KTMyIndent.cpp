/*
 * Shows the user's orders in a table, one order per section, and lets unpaid ones be cancelled or
 * paid. Loading the view requests the list, whose answer fills `m_orders`; the table then draws
 * from that store through the data source methods. Buttons carry their section in their tag, which
 * is turned into an order id before any request starts. Callbacks call `settle` before touching
 * the screen, and notices that may outlast it check a weak pointer. Paying goes through the
 * temporary pass if needed, then a state query, then KTPaymentDispatch.
 */
#include "Shop/KTMyIndent.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAnimationView.h"
#include "Common/KTApp.h"
#include "Common/KTCommonResources.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTIndentTargetLine.h"
#include "Shop/KTIndentTexts.h"
#include "Shop/KTInternetPass.h"
#include "Shop/KTMyIndentCell.h"
#include "Shop/KTPaymentDispatch.h"
#include "Shop/KTShopAnswers.h"
#include "Shop/KTShopResources.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

namespace {

using KTApp::session;
using KTStyle::H;
using KTStyle::W;

}  // namespace

KTMyIndent::KTMyIndent(QObject* parent) : KTViewController(parent) {}

KTMyIndent::~KTMyIndent()
{
    // The views are made on first use, so some may still be null or have no parent, such as the
    // empty-list label when orders were found. Those would not be deleted along with a parent
    // view.
    KTDeleteUnparented(m_noMoreIndentLabel, m_bottomLabel, m_table, m_backGround);
}

void KTMyIndent::viewDidLoad()
{
    KTViewController::viewDidLoad();
    initMyIndentView();
}

void KTMyIndent::initMyIndentView()
{
    KTShopResources::load();
    setTitle(QStringLiteral("我的订单"));
    view()->addSubview(backGround());
    backGround()->addSubview(table());
    backGround()->addSubview(bottomLabel());
    // Loaded before the back button's image is looked up by name just below.
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTMyIndent::onClickLeftButtonItem));
    getData();
}

void KTMyIndent::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- views ------------------------------------------------------------------------------

kit::View* KTMyIndent::backGround()
{
    if (!m_backGround)
        m_backGround = new kit::View(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
    return m_backGround;
}

kit::Label* KTMyIndent::bottomLabel()
{
    if (!m_bottomLabel) {
        const double height = 34 * kit::Screen::s();
        m_bottomLabel = new kit::Label(QRectF(0, H() - KTStyle::kTopBarsHeight - height, W(), height));
        m_bottomLabel->setBackgroundColor(kit::Color::whiteColor());
        m_bottomLabel->setTextColor(kit::Color::black());
        m_bottomLabel->setFont(KTStyle::orderStateFont());
        // The phone number is read from the settings once, when the label is first made; a later
        // change does not reach a label that already exists.
        m_bottomLabel->setText(QStringLiteral("   客服电话：") +
                               kit::Settings::value(QStringLiteral("kKTServicePhoneNumber")));
    }
    return m_bottomLabel;
}

kit::TableView* KTMyIndent::table()
{
    if (!m_table) {
        // Asking `bottomLabel` for its height creates the label if needed, so the table ends where
        // the label begins whichever of the two is requested first.
        const double height = H() - KTStyle::kTopBarsHeight - bottomLabel()->frame().height();
        m_table = new kit::TableView(QRectF(0, 0, W(), height), kit::TableView::Plain);
        m_table->setBackgroundColor(kit::Color::clear());
        m_table->setSeparatorStyle(kit::TableView::SeparatorNone);
        // Rows do nothing when tapped; the user acts through the buttons in the cells.
        m_table->setAllowsSelection(false);
        m_table->setDataSource(this);
        m_table->setDelegate(this);
    }
    return m_table;
}

kit::Label* KTMyIndent::noMoreIndentLabel()
{
    if (!m_noMoreIndentLabel) {
        // Takes the table's bounds because it is added inside the table and has to cover it.
        m_noMoreIndentLabel = new kit::Label(table()->bounds());
        m_noMoreIndentLabel->setTextAlignment(kit::TextAlignment::Center);
        m_noMoreIndentLabel->setText(QStringLiteral("暂无订单!"));
    }
    return m_noMoreIndentLabel;
}

void KTMyIndent::showNotice(const QString& text, int type, std::function<void()> then)
{
    KTScreenFeedback::showNotice(backGround(), backGround()->bounds(), text, type, std::move(then));
}

void KTMyIndent::showNetworkToast()
{
    KTScreenFeedback::showNetworkToast(backGround());
}

void KTMyIndent::onClickLogout()
{
    setStatusBarNetworkActivity(false);
    loginAgain();
}

// --- the list ---------------------------------------------------------------------------

void KTMyIndent::getData()
{
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在加载"));
    QPointer<KTMyIndent> self = this;
    // No context object is passed, so the callbacks can still run after the screen is gone. `self`
    // is used only once `settle` has returned true.
    KTIndentInterface::sharedKTIndentInterface().queryIndentListWithToken(
        session().access_token(),
        [self, settle](const QJsonValue& reply) {
            if (settle())
                self->listAnswered(reply);
        },
        [self, settle](const kit::HttpError&) {
            if (settle())
                self->showNetworkToast();
        });
}

void KTMyIndent::listAnswered(const QJsonValue& reply)
{
    using KTShopAnswer::Outcome;
    const KTOrderAnswer answer = KTOrderAnswer::read(reply);
    // An answer that cannot be read leaves the table as it was, without a notice.
    if (answer.is(Outcome::Ignored))
        return;
    KT_LOG(QStringLiteral("我的订单: %1").arg(kit::describe(kit::valueAt(reply, {"Result"}))));
    if (answer.is(Outcome::Done)) {
        m_orders.take(reply.toObject());
        const bool empty = m_orders.count() == 0;
        // The empty-list label sits inside the table, so it must be taken away again when a later
        // answer has orders. The null check avoids creating the label just to remove it.
        if (empty)
            table()->addSubview(noMoreIndentLabel());
        else if (m_noMoreIndentLabel)
            m_noMoreIndentLabel->removeFromSuperview();
        table()->setUserInteractionEnabled(!empty);
        table()->reloadData();
    } else if (answer.is(Outcome::Expired)) {
        QPointer<KTMyIndent> self = this;
        // The login screen follows only when the notice goes, and by then this screen may have
        // been left, hence the weak pointer.
        showNotice(answer.notice, 2, [self] {
            if (self)
                self->onClickLogout();
        });
    } else {
        showNotice(answer.codeText(), 2);
    }
}

kit::TableViewCell* KTMyIndent::cellForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // The section alone picks the order; the row is not used.
    const int i = indexPath.section;
    const qint64 status = m_orders.status(i);
    // Unpaid orders have their own cell class with buttons. Separate identifiers keep a recycled
    // plain cell from being handed to an order that needs the buttons, and the other way round.
    const QString identifier = status == 0 ? QStringLiteral("cell1") : QStringLiteral("cell2");
    auto* cell = qobject_cast<KTMyIndentCell*>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = status == 0 ? new KTMyIndentButtonCell(kit::TableViewCell::StyleDefault, identifier)
                           : new KTMyIndentCell(kit::TableViewCell::StyleDefault, identifier);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
    // For a section the store no longer holds, the cell goes back without new contents, so that
    // `record` is never asked for a missing index.
    if (!m_orders.contains(i))
        return cell;
    const KTMyIndentModel& record = m_orders.record(i);
    cell->indentNamer()->setText(record.orderName);
    cell->indentNumberLabel()->setText(QStringLiteral("订单号：%1").arg(record.orderID));
    cell->tradeTimeLabel()->setText(QStringLiteral("交易时间：%1").arg(record.orderAddtime));
    // States 0 (unpaid) and 3 (closed) show the length of the package; the others show when it
    // begins and ends.
    if (status == 0 || status == 3)
        cell->indentTimeLabel()->setText(QStringLiteral("套餐时长：%1").arg(record.orderOnline));
    else
        cell->indentTimeLabel()->setText(QStringLiteral("有效期：%1 - %2")
                                             .arg(KTIndentTexts::tradeTime(record.orderBegin),
                                                  KTIndentTexts::tradeTime(record.orderExpires)));
    cell->indentChannelName()->setText(QStringLiteral("购买地址：%1").arg(record.orderChannelName));
    // `targetLine` colours this text by character position, so its words and the three spaces must
    // not change without the offsets there. Passing both values in one `arg` call keeps a "%2"
    // inside the first from being replaced.
    const QString line =
        QStringLiteral("为%1购买上网套餐   实付:￥%2元").arg(record.orderTarget, record.orderCash);
    cell->indentPhoneNumebr()->setAttributedText(
        KTIndentTexts::targetLine(line, record.orderTarget, session().username()));
    cell->paymodeImageView()->setImage(kit::Image::named(KTIndentTexts::paymodeImage(record.orderPaymode)));
    cell->setStateText(KTIndentTexts::stateText(status));
    if (status == 0) {
        cell->cancelBtn()->addTarget(this, &KTMyIndent::cancelIndent, kit::ControlEventTouchUpInside);
        // The tag holds the section as drawn. Once an order is removed, later sections move up,
        // and the tags are right again only after a reload.
        cell->cancelBtn()->setTag(kCancelTagBase + i);
        cell->payBtn()->addTarget(this, &KTMyIndent::payIndentWithButton, kit::ControlEventTouchUpInside);
        // Steps by two per section; `payIndent` reverses this, so the two formulas have to change
        // together.
        cell->payBtn()->setTag(kPayTagBase + 2 * i);
    }
    return cell;
}

double KTMyIndent::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    // The extra 40 make room for the buttons of an unpaid order, so this test must match the one
    // that chooses the cell class.
    return (m_orders.status(indexPath.section) == 0 ? 230 : 190) * kit::Screen::s();
}

// --- cancelling -------------------------------------------------------------------------

void KTMyIndent::cancelIndent(kit::Button* button)
{
    if (!button)
        return;
    const int section = button->tag() - kCancelTagBase;
    if (!m_orders.contains(section))
        return;
    // Kept disabled while the dialog and the request are open, so the same order cannot be
    // cancelled twice. Paths that stay on this screen have to enable it again.
    button->setEnabled(false);
    m_giveUpOrderBtn = button;
    // The id is kept, not the section, because it still names the right order if the list changes
    // before the user answers.
    m_giveUpOrderId = m_orders.orderId(section);
    auto* dialog = new KTAlertView(QStringLiteral("取消订单"), QStringLiteral("暂不取消"),
                                   QStringLiteral("取消订单"), QStringLiteral("您确定要取消订单吗?"));
    dialog->setTag(kGiveUpOrderAlertTag);
    dialog->setDelegate(this);
    dialog->show();
}

void KTMyIndent::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    // Read before the dialog is removed, so nothing relies on the view after that.
    const int tag = alertView->tag();
    alertView->removeFromSuperview();
    if (tag != kGiveUpOrderAlertTag)
        return;
    // Index 0 keeps the order and sends nothing; any other index goes on to cancel it.
    if (buttonIndex == 0) {
        if (m_giveUpOrderBtn)
            m_giveUpOrderBtn->setEnabled(true);
        return;
    }
    // Copied for the callbacks, so that a later tap which changes `m_giveUpOrderId` cannot alter
    // which order this request removes from the list.
    const QString orderId = m_giveUpOrderId;
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在加载"));
    QPointer<KTMyIndent> self = this;
    KTIndentInterface::sharedKTIndentInterface().cancelIndentWithToken(
        session().access_token(), orderId,
        [self, settle, orderId](const QJsonValue& reply) {
            if (settle())
                self->cancelAnswered(reply, orderId);
        },
        [self, settle](const kit::HttpError&) {
            // This has to come first: the lines after it use `self` without a check of their own.
            if (!settle())
                return;
            if (self->m_giveUpOrderBtn)
                self->m_giveUpOrderBtn->setEnabled(true);
            self->showNetworkToast();
        });
}

void KTMyIndent::cancelAnswered(const QJsonValue& reply, const QString& orderId)
{
    using KTShopAnswer::Outcome;
    const KTOrderAnswer answer = KTOrderAnswer::read(reply);
    QPointer<KTMyIndent> self = this;
    QPointer<kit::Button> button = m_giveUpOrderBtn;
    // Holds the button weakly, since its cell may be gone by the time a notice closes and runs
    // this.
    auto enable = [button] {
        if (button)
            button->setEnabled(true);
    };
    if (answer.is(Outcome::Ignored)) {
        enable();
    } else if (answer.is(Outcome::Done)) {
        showNotice(indentHttpType(0), 0, [self, enable, orderId] {
            if (!self)
                return;
            // The order leaves the list only when the success notice goes. Removing by id finds it
            // even if its section has changed meanwhile.
            self->m_orders.removeOrder(orderId);
            // The table may reuse this cell for another unpaid order, and `cellForRowAtIndexPath`
            // does not enable buttons, so it must be done here.
            enable();
            self->table()->reloadData();
        });
    } else if (answer.is(Outcome::Expired)) {
        showNotice(answer.notice, 2, [self] {
            if (self)
                self->onClickLogout();
        });
    } else {
        // The order stays in the list, and its button works again once the notice has gone.
        showNotice(answer.codeText(), 2, enable);
    }
}

// --- paying now -------------------------------------------------------------------------

void KTMyIndent::payIndentWithButton(kit::Button* button)
{
    if (!button)
        return;
    button->setEnabled(true);
    payIndent(button);
}

void KTMyIndent::payIndent(kit::Button* button)
{
    // Reverses the tag set in `cellForRowAtIndexPath`: tag 4506 gives 6 / 2 - 1, which is section
    // 2. `kPayTagBase` must fit this formula, or the wrong order is paid.
    const int section = (button->tag() - 4500) / 2 - 1;
    if (!m_orders.contains(section))
        return;
    // Fixed before the first request, so the payment stays with the tapped order even if the list
    // is reloaded in between.
    const QString orderId = m_orders.orderId(section);
    // With enough time left on the session no pass is asked for, and payment starts directly.
    if (!KTInternetPass::needed()) {
        outsideOfInternetOfPayfor(button, orderId);
        return;
    }
    QPointer<KTMyIndent> self = this;
    QPointer<kit::Button> sender = button;
    auto enable = [sender] {
        if (sender)
            sender->setEnabled(true);
    };
    // `ask` runs this only while the screen lives, so `self` needs no check at this level; the
    // notice callbacks inside run later and do check it.
    KTInternetPass::ask(this, [self, sender, orderId, enable](std::optional<KTInternetPassAnswer> pass) {
        using KTShopAnswer::Outcome;
        // No value means that the request itself failed, so there is no notice text to show.
        if (!pass) {
            enable();
            self->showNetworkToast();
        } else if (pass->outcome == Outcome::Done) {
            // `sender` may have become null by now; the next step accepts that and still goes on
            // with the order id.
            self->outsideOfInternetOfPayfor(sender, orderId);
        } else if (pass->outcome == Outcome::Expired) {
            self->showNotice(pass->notice, 2, [self] {
                if (self)
                    self->onClickLogout();
            });
        } else if (pass->outcome == Outcome::Refused) {
            self->showNotice(pass->notice, 0, enable);
        }
    });
}

// Fetches the order's state from the server right before paying, because the reply also names the
// pay mode. The whole reply is handed on with the order id, so KTPaymentDispatch can take further
// values from it.
void KTMyIndent::outsideOfInternetOfPayfor(kit::Button* button, const QString& orderId)
{
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在加载"));
    QPointer<KTMyIndent> self = this;
    QPointer<kit::Button> sender = button;
    KTIndentInterface::sharedKTIndentInterface().queryIndentStateWithToken(
        session().access_token(), orderId,
        [self, settle, sender, orderId](const QJsonValue& reply) {
            if (!settle())
                return;
            if (!KTOrderAnswer::read(reply).is(KTShopAnswer::Outcome::Done))
                return;
            if (sender)
                sender->setEnabled(true);
            // The pay mode comes from this reply rather than from the list record, which may be
            // older.
            KTPaymentDispatch::shared().judgePayModeBy(self, kit::describe(kit::valueAt(reply, {"paymode"})),
                                                       reply, orderId);
        },
        [self, settle, sender](const kit::HttpError&) {
            if (!settle())
                return;
            // The button may have been deleted with its cell while the request ran, so it is
            // checked apart from the screen.
            if (sender)
                sender->setEnabled(true);
            self->showNetworkToast();
        });
}
