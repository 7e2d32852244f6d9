// Phone-credit recharge: the screen empty, with a number looked up and with its history,
// the address-book dialog, the pay-type pop-up with WeChat Pay chosen, and the records
// with a card in each state.
#include "Pages.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTPaymentDispatch.h"
#include "Shop/KTPhoneRecharge.h"
#include "Shop/KTRechargeRecord.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/device/AddressBook.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/fixtures/CommerceFixtures.h"
#include "support/fixtures/RechargeFixtures.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

namespace gallery {

namespace {

namespace fixtures = kt::test::fixtures;

// The stand-ins answer over loopback: real time for the answers, then the clock.
// One recharge screen at the root of its navigation stack, the stand-ins answering with
// the recharge fixtures; `before` runs before the screen is made, then each step acts on it
// once the answers to the last one are in.
using Step = std::function<void(kit::ViewController*)>;
// Gives a null image when a server cannot listen. Each step gets the screen that make returned, so
// steps and make must agree on its class.
QImage renderRechargeScreen(kit::VirtualClock& clock, const std::function<kit::ViewController*()>& make,
                            const std::function<void()>& before = {}, const QList<Step>& steps = {})
{
    kt::test::AppFixture fixture;
    kt::test::StandinServer api, order;
    const auto& certificates = kt::test::TestCertificates::shared();
    // The order server speaks TLS with a test certificate, so its authority must be known to the
    // client before the first request. It is taken out again at the end.
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    if (!api.listen() || !order.listenTls(certificates))
        return {};
    fixtures::installRechargeApiFixtures(api);
    fixtures::installRechargeOrderFixtures(order);
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppOrderQuorin", order.url("/api/").toString());
    KTShared<KTAppInterface>::reset();
    KTShared<KTIndentInterface>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    // The demo values below are written after the secrets are loaded and the clock has run, so
    // they are the ones that stand when the screen is made.
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUsername(QString::fromLatin1(fixtures::kShopOwnNumber));
    session.setChan_id(QString::fromLatin1(fixtures::kShopChannel));
    // This runs with the session ready and no screen made yet, so stored history or an address
    // book is in place when the screen first looks for it.
    if (before)
        before();

    QImage image;
    {
        // The window and its screens are destroyed at the end of this block, before the payment,
        // address-book and session objects they use are reset.
        kit::Window window;
        kit::ViewController* screen = make();
        window.setRootViewController(new KTNavigationController(screen));
        window.makeKeyAndVisible();
        // Answers are let in after the window appears and again after each step, so a step can
        // rely on what the one before it asked for.
        letAnswersIn(clock);
        for (const Step& step : steps) {
            step(screen);
            letAnswersIn(clock);
        }
        image = grab(window, clock, 0.5);
    }
    KTPaymentDispatch::resetShared();
    // Takes away the address book that a before function may have set, so the next page does not
    // get it.
    kit::AddressBook::setProvider(nullptr);
    KTShared<KTAppInterface>::reset();
    KTShared<KTIndentInterface>::reset();
    KTAccessNetInfo::resetShared();
    kit::HttpClient::setExtraCaCertificates({});
    return image;
}

kit::ViewController* recharge()
{
    return new KTPhoneRecharge;
}

kit::ViewController* records()
{
    return new KTRechargeRecord;
}

// The number as if typed, digit by digit ending in the 11th.
void typeNumber(kit::ViewController* screen, const QString& number)
{
    // The cast is unchecked, so this may be used only with a screen made by recharge().
    auto* s = static_cast<KTPhoneRecharge*>(screen);
    s->phoneText()->setText(number);
    // Setting the text from code is followed by one call of the change handler, which sees the
    // whole number at once. A short text such as "139" works the same way.
    s->textFieldDidChange(s->phoneText());
}

void storeHistory()
{
    QJsonArray list;
    // The last entry is no number: it carries the label 清空记录 with an empty name, and it is stored
    // in the same form as the others.
    const QList<QPair<QString, QString>> entries = {{QString::fromLatin1(fixtures::kShopOwnNumber), "绑定号"},
                                                    {"13912345678", "张三"},
                                                    {"13612345678", "不在通讯录中"},
                                                    {"清空记录", ""}};
    for (const auto& [mobile, name] : entries)
        list.append(QJsonObject{{"kKTPhoneRechargeMobile", mobile}, {"kKTPhoneRechargeName", name}});
    // The list goes into the user defaults, so this has to run as the before function, ahead of
    // the screen that reads it.
    KTUtility::setUserDefaults(list, QStringLiteral("kKTPhoneRechargeHistoryRecord"));
}

const PageRegistrar rechargeScreens([] {
    return QList<Page>{
        {QStringLiteral("recharge-empty"),
         [](kit::VirtualClock& c) { return renderRechargeScreen(c, recharge); }},
        {QStringLiteral("recharge-looked-up"),
         [](kit::VirtualClock& c) {
             return renderRechargeScreen(c, recharge, {}, {[](kit::ViewController* s) {
                                             typeNumber(s, QString::fromLatin1(fixtures::kRechargeNumber));
                                         }});
         }},
        {QStringLiteral("recharge-history"),
         [](kit::VirtualClock& c) {
             // "139" is only the start of a number, so the history has something to match:
             // 13912345678 begins with it, 13612345678 does not.
             return renderRechargeScreen(c, recharge, storeHistory,
                                         {[](kit::ViewController* s) { typeNumber(s, "139"); }});
         }},
        {QStringLiteral("recharge-address-book-dialog"),
         [](kit::VirtualClock& c) {
             return renderRechargeScreen(c, recharge, [] {
                 auto book = std::make_shared<kit::FakeAddressBook>();
                 // Access is refused, and no step is needed: the dialog comes up from showing the
                 // screen.
                 book->granted = false;
                 kit::AddressBook::setProvider(book);
             });
         }},
        {QStringLiteral("recharge-pay-type-wechat"),
         [](kit::VirtualClock& c) {
             // Two steps, not one, because the amounts depend on the number: its answers must be
             // in before an amount is pressed.
             return renderRechargeScreen(
                 c, recharge, {},
                 {[](kit::ViewController* s) {
                      typeNumber(s, QString::fromLatin1(fixtures::kRechargeNumber));
                  },
                  [](kit::ViewController* s) {
                      auto* screen = static_cast<KTPhoneRecharge*>(s);
                      screen->amountView()->button(1)->sendActionsForControlEvents(
                          kit::ControlEventTouchUpInside);
                      // The pop-up exists only once the amount press has made it. If it was not
                      // made, the step ends here and the picture shows the screen without it.
                      if (KTSelectPayTypeView* pop = screen->popViewIfMade())
                          pop->weichatPayBtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
                  }});
         }},
        {QStringLiteral("recharge-records"),
         [](kit::VirtualClock& c) { return renderRechargeScreen(c, records); }},
    };
});

}  // namespace

}  // namespace gallery
