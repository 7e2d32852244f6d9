/*
 * Builds the order form and takes a purchase from the package details to the payment service.
 * getOrderDetailWithChannelID() fills m_details, the labels and the address rows. payForOrder()
 * then checks canOrder(), payIndent() gets an Internet pass if one is needed, payIndentAndPay()
 * creates the order, and orderAnswered() hands it to KTPaymentDispatch. The views are made on
 * first use, so an answer can fill the labels even before viewDidLoad() has put them on the
 * screen.
 */
#include "Shop/KTPayForOrder.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAnimationView.h"
#include "Common/KTApp.h"
#include "Common/KTCommonResources.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Shop/KTGetPackageInterface.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTIndentTexts.h"
#include "Shop/KTInternetPass.h"
#include "Shop/KTMyIndent.h"
#include "Shop/KTPaymentDispatch.h"
#include "Shop/KTShopAnswers.h"
#include "Shop/KTWriteOrderCell.h"
#include "Shop/KTWriteOrderHeaderView.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

namespace {

using KTApp::session;
using KTStyle::H;
using KTStyle::W;

const QString kAddressCellID = QStringLiteral("cellIDd2");

kit::AttributedText green(const QString& text)
{
    kit::AttributedText attributed(text);
    attributed.addColor(0, attributed.length(), KTStyle::green());
    return attributed;
}

}  // namespace

KTPayForOrder::KTPayForOrder(QObject* parent) : KTViewController(parent) {}

KTPayForOrder::~KTPayForOrder()
{
    // The view getters create their views without a parent, so a view that was made but not placed
    // in another one has no owner to delete it.
    KTDeleteUnparented(m_footerButton, m_footerLabel, m_footerView, m_headerView, m_tableView,
                       m_backgroundView);
}

void KTPayForOrder::viewDidLoad()
{
    KTViewController::viewDidLoad();
    initSubviews();
}

void KTPayForOrder::initSubviews()
{
    setTitle(QStringLiteral("填写订单"));
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTPayForOrder::onClickLeftButtonItem));
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(tableView());
    tableView()->setTableHeaderView(headerView());
    footerView()->addSubview(footerLabel());
    footerView()->addSubview(footerButton());
    backgroundView()->addSubview(footerView());
    footerButton()->addTarget(this, &KTPayForOrder::payForOrder, kit::ControlEventTouchUpInside);
}

void KTPayForOrder::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- views ------------------------------------------------------------------------------

kit::View* KTPayForOrder::backgroundView()
{
    // Each view getter creates its view on the first call and returns the same one later. They may
    // be called in any order: footerView() reads the frame of tableView(), which in turn reads
    // that of backgroundView().
    if (!m_backgroundView)
        m_backgroundView = new kit::View(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
    return m_backgroundView;
}

kit::TableView* KTPayForOrder::tableView()
{
    if (!m_tableView) {
        const QRectF bg = backgroundView()->frame();
        // Leaves the lowest 49 points for footerView(), which starts at the table's bottom edge.
        // With a background 600 high, the table is 551 high and the footer begins at 551.
        m_tableView = new kit::TableView(QRectF(bg.topLeft(), QSizeF(bg.width(), bg.height() - 49)));
        m_tableView->setBackgroundColor(kit::Color::clear());
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
    }
    return m_tableView;
}

KTWriteOrderHeaderView* KTPayForOrder::headerView()
{
    if (!m_headerView) {
        m_headerView = new KTWriteOrderHeaderView(QRectF(0, 0, W(), 312 * kit::Screen::s()), QString(),
                                                  QString(), m_orderTime, m_accountNumber, QString());
        m_headerView->setBackgroundColor(kit::Color::clear());
        QPointer<KTPayForOrder> self = this;
        // Number 1 is Alipay, 2 is UnionPay and any other number WeChat Pay. Until the header
        // reports a choice, m_payWay keeps its initial "alipay". The strings must stay those that
        // KTPaymentDispatch::judgePayModeBy() compares with.
        m_headerView->setCallBack([self](int number) {
            if (!self)
                return;
            self->m_payWay = number == 1   ? QStringLiteral("alipay")
                             : number == 2 ? QStringLiteral("unionpay")
                                           : QStringLiteral("weixinpay");
        });
    }
    return m_headerView;
}

kit::View* KTPayForOrder::footerView()
{
    if (!m_footerView) {
        m_footerView = new kit::View(QRectF(0, tableView()->frame().bottom(), W(), 49));
        m_footerView->setBackgroundColor(kit::Color::whiteColor());
    }
    return m_footerView;
}

kit::Label* KTPayForOrder::footerLabel()
{
    if (!m_footerLabel)
        m_footerLabel = new kit::Label(QRectF(10, 0, W() / 2, footerView()->frame().height()));
    return m_footerLabel;
}

kit::Button* KTPayForOrder::footerButton()
{
    if (!m_footerButton) {
        const double height = footerView()->frame().height();
        // Two thirds of the footer's height with a sixth above it, which centres the button: in a
        // footer of 49 it is about 32.7 high, with about 8.2 free above and below.
        m_footerButton = new kit::Button(
            QRectF(W() - W() / 4 - 10 * kit::Screen::s(), height / 6, W() / 4, height * 2 / 3));
        m_footerButton->setTitle(QStringLiteral("支付"));
        m_footerButton->setTitleColor(KTStyle::green());
        m_footerButton->setCornerRadius(5);
        m_footerButton->setBorderWidth(1);
        m_footerButton->setBorderColor(KTStyle::green());
    }
    return m_footerButton;
}

void KTPayForOrder::setPayEnabled(bool enabled)
{
    footerButton()->setEnabled(enabled);
}

void KTPayForOrder::showNotice(const QString& text, std::function<void()> then)
{
    KTScreenFeedback::showNotice(backgroundView(), QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight), text, 2,
                                 std::move(then));
}

void KTPayForOrder::showNetworkToast()
{
    KTScreenFeedback::showNetworkToast(backgroundView());
}

// --- the package ------------------------------------------------------------------------

QString KTPayForOrder::transformTimeBySecond(const QString& minutes)
{
    return KTIndentTexts::durationText(minutes);
}

void KTPayForOrder::getOrderDetailWithChannelID(const QString& channelId, const QString& fid,
                                                const QString& accountNumber)
{
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在加载"));
    QPointer<KTPayForOrder> self = this;
    // Both results of the previous request are forgotten before the new one leaves, so that
    // payForOrder() does not judge this package by the answer or the failure of another.
    m_details = {};
    m_detailsFailed = false;
    KTGetPackageInterface::shareKTAppInterface().getPachageDetailsWithChannelId(
        channelId, fid,
        [self, settle, channelId, accountNumber](const QJsonValue& reply) {
            if (settle())
                self->detailsAnswered(reply, channelId, accountNumber);
        },
        [self, settle](const kit::HttpError&) {
            if (!settle())
                return;
            // Remembered beyond the toast, so that a later tap on the pay button can tell the user
            // again why no order goes out.
            self->m_detailsFailed = true;
            self->showNetworkToast();
        });
}

void KTPayForOrder::detailsAnswered(const QJsonValue& reply, const QString& channelId,
                                    const QString& accountNumber)
{
    const KTPackageDetailsAnswer answer = KTPackageDetailsAnswer::read(reply);
    // A reply that is no dictionary changes nothing: the labels keep their texts and m_details
    // stays as the request reset it.
    if (!answer.isDictionary)
        return;
    headerView()->orderNameLabel()->setText(answer.name);
    headerView()->orderDescriptionLabel()->setText(answer.feeDesc);
    headerView()->orderTimeLabel()->setAttributedText(green(transformTimeBySecond(answer.ftime)));
    if (!accountNumber.isEmpty())
        headerView()->accountNumberLable()->setAttributedText(
            KTWriteOrderHeaderView::accountLine(accountNumber));
    else
        headerView()->accountNumberLable()->setText(QStringLiteral("为           购买上网套餐"));
    // The row count and the cells both read this array, so the table has to be reloaded after it
    // changes, as the end of this method does.
    m_suitAddressArray = answer.addresses;
    footerLabel()->setAttributedText(green(QStringLiteral("实付:￥%1").arg(answer.dprice)));
    // Kept for payIndentAndPay(), so that the order carries the same package name, price, time and
    // account that the labels now show.
    m_details = answer;
    m_channelId = channelId;
    m_accountNumber = accountNumber;
    tableView()->reloadData();
}

bool KTPayForOrder::canOrder() const
{
    // The details reply supplies only the first condition. The purchase address comes in through
    // setChan_userid() and setChannelName(), and either one left empty blocks the order.
    return m_details.usable && !m_chan_userid.isEmpty() && !m_channelName.isEmpty();
}

kit::TableViewCell* KTPayForOrder::cellForRowAtIndexPath(kit::TableView* table,
                                                         const kit::IndexPath& indexPath)
{
    if (indexPath.row == 0) {
        // Row 0 gets the whole address array and is built anew each time, with an empty reuse
        // identifier. The plain rows below it share kAddressCellID and are reused.
        auto* cell = new KTWriteOrderCell(kit::TableViewCell::StyleDefault, QString(), m_suitAddressArray);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
        return cell;
    }
    kit::TableViewCell* cell = table->dequeueReusableCell(kAddressCellID);
    if (!cell)
        cell = new kit::TableViewCell(kit::TableViewCell::StyleDefault, kAddressCellID);
    cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
    // Row 0 is taken, so row n shows address n - 1. With three addresses the table has four rows,
    // and row 3 shows the element at index 2.
    cell->textLabel()->setText(
        kit::describe(kit::valueAt(m_suitAddressArray.at(indexPath.row - 1), {"chan_name"})));
    return cell;
}

double KTPayForOrder::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    return indexPath.row == 0 ? 81 * kit::Screen::s() : 30;
}

QWidget* KTPayForOrder::viewForFooterInSection(kit::TableView* table, int)
{
    auto* footer = new kit::View(QRectF(0, 0, table->frame().width(), 20));
    footer->setBackgroundColor(kit::Color::clear());
    return footer;
}

// --- paying -----------------------------------------------------------------------------

void KTPayForOrder::payForOrder()
{
    // An order goes out only with everything it names; otherwise say why, if anyone did.
    if (!canOrder()) {
        // A failed transfer is told before a message from the server. With neither, the tap has no
        // visible effect. The button has not been disabled yet at this point, so the user can tap
        // again.
        if (m_detailsFailed)
            showNetworkToast();
        else if (!m_details.message.isEmpty())
            showNotice(m_details.message);
        return;
    }
    // Off before the first request leaves, because a second tap during the requests would create a
    // second order. The branches that let the user try again have to switch it back on.
    setPayEnabled(false);
    payIndent();
}

void KTPayForOrder::payIndent()
{
    // Without the need for a pass the order is created straight away; otherwise payIndentAndPay()
    // waits for the pass to be Done.
    if (!KTInternetPass::needed()) {
        payIndentAndPay();
        return;
    }
    QPointer<KTPayForOrder> self = this;
    KTInternetPass::ask(this, [self](std::optional<KTInternetPassAnswer> pass) {
        using KTShopAnswer::Outcome;
        // An empty optional takes the network-failure path, with a toast and the button on at
        // once. An Ignored answer turns the button on without a word.
        if (!pass) {
            self->setPayEnabled(true);
            self->showNetworkToast();
        } else if (pass->outcome == Outcome::Ignored) {
            self->setPayEnabled(true);
        } else if (pass->outcome == Outcome::Done) {
            // The button stays off here, since the same purchase goes on with the order request.
            self->payIndentAndPay();
        } else if (pass->outcome == Outcome::Expired) {
            self->setPayEnabled(true);
            self->showNotice(pass->notice, [self] {
                if (self)
                    self->loginAgain();
            });
        } else {
            // For the other outcomes the button comes back only when the notice closes, so the
            // user cannot start again underneath it.
            self->showNotice(pass->notice, [self] {
                if (self)
                    self->setPayEnabled(true);
            });
        }
    });
}

void KTPayForOrder::payIndentAndPay()
{
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在获取"));
    QPointer<KTPayForOrder> self = this;
    KTIndentInterface::sharedKTIndentInterface().produceIndentWithToken(
        session().access_token(), m_details.fid, m_details.name, m_details.dprice, m_chan_userid,
        m_channelName, m_payWay, m_accountNumber, m_channelId, m_details.ftime,
        [self, settle](const QJsonValue& reply) {
            if (settle())
                self->orderAnswered(reply);
        },
        [self, settle](const kit::HttpError&) {
            // A false settle() means this request no longer concerns the form, so neither the
            // button nor the toast may be touched.
            if (!settle())
                return;
            self->setPayEnabled(true);
            self->showNetworkToast();
        });
}

void KTPayForOrder::orderAnswered(const QJsonValue& reply)
{
    // The same reply carries the data for the payment services, so only its Result entry is
    // logged, and that after redacted().
    KT_LOG(QStringLiteral("生成订单: %1")
               .arg(kit::describe(kit::Log::redacted(kit::valueAt(reply, {"Result"})))));
    const KTOrderAnswer answer = KTOrderAnswer::read(reply);
    QPointer<KTPayForOrder> self = this;
    // Handed to a notice that closes later, when the form may already be gone, hence the guarded
    // pointer.
    auto enable = [self] {
        if (self)
            self->setPayEnabled(true);
    };
    using KTShopAnswer::Outcome;
    if (answer.is(Outcome::Done)) {
        m_orderDic = reply.toObject();
        // The reply goes over whole, and the dispatch picks the entry of the chosen service from
        // it. A missing ord_id becomes an empty string, with which KTPaymentDispatch::paid()
        // starts no check.
        KTPaymentDispatch::shared().judgePayModeBy(this, m_payWay, reply,
                                                   kit::textOrEmpty(m_orderDic.value("ord_id")), m_channelId);
        // Turned on as soon as the payment has been handed over, not when it is finished. The
        // outcome comes back separately, as a notice in backgroundView() or through
        // indentConfirmed().
        setPayEnabled(true);
    } else if (answer.is(Outcome::Expired)) {
        showNotice(answer.notice, [self] {
            if (self)
                self->loginAgain();
        });
    } else if (answer.tooManyUnpaid()) {
        setPayEnabled(true);
        auto* dialog = new KTAlertView(
            QStringLiteral("消息提示"), QStringLiteral("确认前往"), QString(),
            QStringLiteral("您有过多的未支付订单!请在我的订单中管理您的订单后，再购买新的套餐。"));
        // The tag is how KTAlertView_withButtonIndex() recognises this dialog; without it the
        // press would close the dialog and lead nowhere.
        dialog->setTag(kKTAlertViewMoreOrderTag);
        dialog->setDelegate(this);
        dialog->show();
    } else if (answer.is(Outcome::Refused) && answer.hasMessage) {
        // A refusal with a message keeps the button off until the notice has closed. The branch
        // below has nothing to show, so it enables the button at once.
        showNotice(answer.notice, enable);
    } else {
        setPayEnabled(true);
    }
}

void KTPayForOrder::KTAlertView_withButtonIndex(KTAlertView* alertView, int)
{
    // Read before the dialog is removed, so that alertView is not used afterwards. The button
    // index is ignored: any press reported for the tagged dialog opens KTMyIndent.
    const int tag = alertView->tag();
    alertView->removeFromSuperview();
    if (tag != kKTAlertViewMoreOrderTag)
        return;
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(new KTMyIndent, true);
}

void KTPayForOrder::indentConfirmed()
{
    kit::NavigationController* nav = navigationController();
    // The confirmation arrives some time after the payment, and the user may have opened another
    // screen meanwhile. Popping without this test would close that screen instead of the form.
    if (nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}
