// The shop: the package screen (own account, a friend's, the default channel), the account
// dialog, the address pop-up full and compact, the order form with WeChat Pay chosen, the
// too-many-orders dialog, a payment-failure notice, my orders and its cancel dialog.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTVlogSingleton.h"
#include "Shop/KTGetPackage.h"
#include "Shop/KTGetPackageInterface.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTMyIndent.h"
#include "Shop/KTMyIndentCell.h"
#include "Shop/KTPayForOrder.h"
#include "Shop/KTPaymentDispatch.h"
#include "Shop/KTWriteOrderHeaderView.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/net/HttpClient.h"
#include "kit/pay/PayWallet.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/fixtures/CommerceFixtures.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace gallery {

namespace {

namespace fixtures = kt::test::fixtures;
using kt::test::Reply;

// The stand-ins answer over loopback (TLS for two of them): real time for the answers
// to come in, then the clock for what they start.
struct Shop {
    // The API server listens without TLS; the other two use the test certificates.
    kt::test::StandinServer api, account, order;
};

// One shop screen at the root of its navigation stack, the stand-ins answering with the
// shop's fixtures; `adjust` changes the session and the answers first, `after` acts on
// the shown screen.
QImage renderShopScreen(kit::VirtualClock& clock, const std::function<kit::ViewController*()>& make,
                        const std::function<void(Shop&)>& adjust = {},
                        const std::function<void(kit::ViewController*)>& after = {}, double seconds = 0.5)
{
    // The first local is destroyed last, so the fixture is still there while the servers and the
    // window go.
    kt::test::AppFixture fixture;
    Shop shop;
    const auto& certificates = kt::test::TestCertificates::shared();
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    // The servers are started in turn and the first failure ends the page with a null image,
    // before any address is overridden.
    if (!shop.api.listen() || !shop.account.listenTls(certificates) || !shop.order.listenTls(certificates))
        return {};
    // A request to the API server that no fixture covers still gets a JSON answer with status 200,
    // so a screen that makes extra calls is not left with an error.
    shop.api.setFallback([](const kt::test::RecordedRequest&) {
        return Reply::json(QJsonObject{{"status", 200}});
    });
    fixtures::installShopApiFixtures(shop.api);
    fixtures::installShopAccountFixtures(shop.account);
    fixtures::installShopOrderFixtures(shop.order);
    // Each base ends with the path its server's routes start with: a call to addorder under the
    // order base arrives as /api/addorder, the route used further down.
    kit::Settings::override("kKTAppAPIMsQuorin", shop.api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppPassportQuorin", shop.account.url("/").toString());
    kit::Settings::override("kKTAppOrderQuorin", shop.order.url("/api/").toString());
    KTShared<KTGetPackageInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
    KTShared<KTIndentInterface>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    // Written after loadSecrets(), so these values replace whatever it brought in.
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUsername(QString::fromLatin1(fixtures::kShopOwnNumber));
    session.setChan_id(QString::fromLatin1(fixtures::kShopChannel));
    session.setChannel_type(QStringLiteral("1"));
    session.setChannel_expires(QStringLiteral("3600"));
    // Runs last before the screen is made, so it can replace both the session values above and the
    // fixtures' answers, and the screen's first requests already meet the change.
    if (adjust)
        adjust(shop);

    QImage image;
    {
        // The block ends the window's life before the shared objects below are reset, while the
        // image taken inside it stays.
        kit::Window window;
        kit::ViewController* screen = make();
        window.setRootViewController(new KTNavigationController(screen));
        window.makeKeyAndVisible();
        letAnswersIn(clock);
        // The action waits until the screen's first answers are in, and gets a second wait of its
        // own for the requests it starts.
        if (after) {
            after(screen);
            letAnswersIn(clock);
        }
        image = grab(window, clock, seconds);
    }
    KTPaymentDispatch::resetShared();
    // An empty outcome clears any wallet result a page has set, so the next page starts without
    // one.
    kit::PayWallet::setOutcome(std::nullopt);
    KTShared<KTGetPackageInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
    KTShared<KTIndentInterface>::reset();
    KTAccessNetInfo::resetShared();
    // The counterpart of the call at the start: later pages no longer accept the test authority.
    kit::HttpClient::setExtraCaCertificates({});
    return image;
}

kit::ViewController* package()
{
    return new KTGetPackage;
}

kit::ViewController* orderForm()
{
    auto* form = new KTPayForOrder;
    // The order is given to the form before it is shown, because the form is the root screen here
    // and no package screen comes before it to pass the details on.
    form->getOrderDetailWithChannelID(QString::fromLatin1(fixtures::kShopChannel), QStringLiteral("102"),
                                      QString::fromLatin1(fixtures::kShopOwnNumber));
    form->setChan_userid(QString::fromLatin1(fixtures::kShopAgency));
    form->setChannelName(QString::fromLatin1(fixtures::kShopChannelName));
    return form;
}

kit::ViewController* myOrders()
{
    return new KTMyIndent;
}

void tap(kit::Button* button)
{
    // The event goes through the button, so whatever is registered for a tap runs, as it would for
    // a user.
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
}

// A namespace-scope constant, so the list is handed over during static initialisation. The
// functions in it build nothing until they are called.
const PageRegistrar shopScreens([] {
    return QList<Page>{
        {QStringLiteral("shop-packages"), [](kit::VirtualClock& c) { return renderShopScreen(c, package); }},
        {QStringLiteral("shop-packages-friend"),
         [](kit::VirtualClock& c) {
             // The friend's number is handed to the screen directly, without going through a
             // dialog, after the own account's packages have been answered.
             return renderShopScreen(c, package, {}, [](kit::ViewController* s) {
                 static_cast<KTGetPackage*>(s)->dealWithMobileNumber(
                     QString::fromLatin1(fixtures::kShopFriendNumber));
             });
         }},
        {QStringLiteral("shop-packages-default-channel"),
         [](kit::VirtualClock& c) {
             // Only the session changes, so the server argument is unused. Channel 45 replaces the
             // fixtures' channel before the package screen is made.
             return renderShopScreen(c, package, [](Shop&) {
                 KTAccessNetInfo::shareKTAccessNetInfo().setChan_id(QStringLiteral("45"));
             });
         }},
        {QStringLiteral("shop-account-dialog"),
         [](kit::VirtualClock& c) {
             return renderShopScreen(c, package, {}, [](kit::ViewController* s) {
                 static_cast<KTGetPackage*>(s)->onClickChangeAccount();
             });
         }},
        {QStringLiteral("shop-address-full"),
         [](kit::VirtualClock& c) {
             return renderShopScreen(c, package, {}, [](kit::ViewController* s) {
                 static_cast<KTGetPackage*>(s)->onClickChangeAddress();
             });
         }},
        {QStringLiteral("shop-address-compact"),
         [](kit::VirtualClock& c) {
             return renderShopScreen(
                 c, package,
                 [](Shop& shop) {
                     // The channel history is answered with a count of 0, which leaves the pop-up
                     // without earlier channels to list and gives its compact form. The full form
                     // above uses the fixtures' own history.
                     shop.order.on("/api/gethistorychannel",
                                   Reply::json(QJsonObject{{"Result", "0"}, {"count", "0"}}));
                 },
                 [](kit::ViewController* s) { static_cast<KTGetPackage*>(s)->onClickChangeAddress(); });
         }},
        {QStringLiteral("shop-order-wechat"),
         [](kit::VirtualClock& c) {
             return renderShopScreen(c, orderForm, {}, [](kit::ViewController* s) {
                 tap(static_cast<KTPayForOrder*>(s)->headerView()->weChatPayBtn());
             });
         }},
        {QStringLiteral("shop-order-too-many"),
         [](kit::VirtualClock& c) {
             return renderShopScreen(
                 c, orderForm,
                 [](Shop& shop) {
                     // The refusal is registered before the form appears, and the tap on the
                     // footer button then sends the order that meets it. The dialog depends on
                     // Result being -4005; the message is a mere filler.
                     shop.order.on("/api/addorder",
                                   Reply::json(QJsonObject{{"Result", -4005}, {"msg", "x"}}));
                 },
                 [](kit::ViewController* s) { tap(static_cast<KTPayForOrder*>(s)->footerButton()); });
         }},
        {QStringLiteral("shop-order-payment-failed"),
         [](kit::VirtualClock& c) {
             // No payment app: Alipay answers "订单支付失败".
             return renderShopScreen(c, orderForm, {}, [](kit::ViewController* s) {
                 tap(static_cast<KTPayForOrder*>(s)->footerButton());
             });
         }},
        {QStringLiteral("shop-my-orders"),
         [](kit::VirtualClock& c) { return renderShopScreen(c, myOrders); }},
        {QStringLiteral("shop-my-orders-empty"),
         [](kit::VirtualClock& c) {
             return renderShopScreen(c, myOrders, [](Shop& shop) {
                 // A successful Result with a count of 0 gives the empty list. It has to replace
                 // the fixture before the screen is made, since the list is asked for as the
                 // screen appears.
                 shop.order.on("/api/getlist", Reply::json(QJsonObject{{"Result", 0}, {"count", "0"}}));
             });
         }},
        {QStringLiteral("shop-my-orders-cancel"),
         [](kit::VirtualClock& c) {
             return renderShopScreen(c, myOrders, {}, [](kit::ViewController* s) {
                 auto* screen = static_cast<KTMyIndent*>(s);
                 // The first order's cell may be missing, for example if the list did not load.
                 // The cast then gives null, nothing is tapped and the picture shows the list
                 // without the dialog.
                 if (auto* cell =
                         qobject_cast<KTMyIndentCell*>(screen->table()->cellForRowAtIndexPath({0, 0})))
                     tap(cell->cancelBtn());
             });
         }},
    };
});

}  // namespace

}  // namespace gallery
