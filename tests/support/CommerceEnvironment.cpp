#include "support/CommerceEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAppInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTVlogSingleton.h"
#include "Shop/KTGetPackageInterface.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTPaymentDispatch.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/device/DeviceInfo.h"
#include "kit/net/HttpClient.h"
#include "kit/pay/Alipay.h"
#include "kit/pay/PayWallet.h"
#include "kit/pay/UnionPay.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/Toast.h"
#include "support/StandinCertificates.h"
#include "support/fixtures/CommerceFixtures.h"

#include <QTest>

namespace kt::test {

namespace {

void dropClients()
{
    KTShared<KTAppInterface>::reset();
    KTShared<KTGetPackageInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
    KTShared<KTIndentInterface>::reset();
}

void resetPayments()
{
    kit::PayWallet::setOutcome(std::nullopt);
    kit::PayWallet::setOpenUrlHandler(nullptr, {});
    kit::Alipay::reset();
    kit::UnionPay::reset();
    kit::WeChatPay::reset();
}

}  // namespace

CommerceEnvironment::CommerceEnvironment()
{
    kit::DeviceInfo::Overrides device;
    device.bundleVersion = QString::fromLatin1(kBundleVersion);
    kit::DeviceInfo::setOverrides(device);

    const auto& certificates = TestCertificates::shared();
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    QVERIFY(apiServer.listen());
    QVERIFY2(accountServer.listenTls(certificates), qPrintable(certificates.error()));
    QVERIFY2(orderServer.listenTls(certificates), qPrintable(certificates.error()));
    apiServer.setFallback([](const RecordedRequest&) { return Reply::json(QJsonObject{{"status", 200}}); });
    kit::Settings::override("kKTAppAPIMsQuorin", apiServer.url("/kestrum/").toString());
    kit::Settings::override("kKTAppPassportQuorin", accountServer.url("/").toString());
    kit::Settings::override("kKTAppOrderQuorin", orderServer.url("/api/").toString());
    dropClients();
    resetPayments();
    kit::WeChatPay::registerApp(kit::Settings::value("kKTWeiXinPayAppID"));

    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    bool loaded = false;
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    QTRY_VERIFY(loaded);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(kToken);
    session.setUsername(kOwnNumber);
    session.setChan_id(kChannel);
    session.setChannel_type("1");
    session.setChannel_expires("3600");
    session.setMobileMac("3C15C2D8A9F0");
    kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
    window = std::make_unique<kit::Window>();
    window->makeKeyAndVisible();
    kit::ScreenFactory::registerStub("KTUserLogin");
    kit::NotificationCenter::defaultCenter().addObserver(
        &m_observer, kKTAuth2InternetNotification, [this](const kit::Notification&) { ++authorisations; });
}

void CommerceEnvironment::installShopFixtures()
{
    fixtures::installShopApiFixtures(apiServer);
    fixtures::installShopOrderFixtures(orderServer);
    fixtures::installShopAccountFixtures(accountServer);
}

CommerceEnvironment::~CommerceEnvironment()
{
    kit::NotificationCenter::defaultCenter().removeObserver(&m_observer);
    kit::ScreenFactory::unregisterClass("KTUserLogin");
    window.reset();
    KTPaymentDispatch::resetShared();
    resetPayments();
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::DeviceInfo::resetOverrides();
    kit::HttpClient::setExtraCaCertificates({});
}

kit::NavigationController* CommerceEnvironment::showInNavigation(kit::ViewController* root)
{
    nav = new KTNavigationController(root);
    window->setRootViewController(nav);
    settle();
    return nav;
}

void CommerceEnvironment::push(kit::ViewController* screen)
{
    nav->pushViewController(screen, false);
    advance(0.5);
}

void CommerceEnvironment::settle()
{
    clock.advance(0);
    QTest::qWait(0);
    clock.advance(0);
}

void CommerceEnvironment::waitFor(StandinServer& server, const QString& path, int count)
{
    QTRY_VERIFY(server.requests(path).size() >= count);
    // The answer travels back over loopback: until it has arrived and been handled.
    QVERIFY(kt::test::waitForAnswers([this] { settle(); }));
    settle();
}

void CommerceEnvironment::advance(double seconds)
{
    const double step = 0.1;
    for (double done = 0; done + 1e-9 < seconds; done += step) {
        clock.advance(std::min(step, seconds - done));
        QTest::qWait(0);
    }
}

QStringList CommerceEnvironment::toasts(const QWidget* in) const
{
    QStringList texts;
    const QWidget* root = in ? in : static_cast<const QWidget*>(window.get());
    for (const kit::Toast* toast : root->findChildren<kit::Toast*>())
        texts << toast->text();
    return texts;
}

QStringList CommerceEnvironment::notices() const
{
    QStringList texts;
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (alert->findChildren<kit::Button*>().isEmpty())
            texts << alert->remindercontentText()->text();
    return texts;
}

QList<QPair<int, QString>> CommerceEnvironment::dialogs() const
{
    QList<QPair<int, QString>> found;
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (!alert->findChildren<kit::Button*>().isEmpty())
            found.append({alert->tag(), alert->alertViewContentText()->text()});
    return found;
}

KTAlertView* CommerceEnvironment::dialog(int tag) const
{
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (alert->tag() == tag)
            return alert;
    return nullptr;
}

}  // namespace kt::test
