/*
 * Signs in a demo account, starts a TLS server for account calls and a plain one for pictures, and
 * shows a window with one navigation controller in a tab bar. If a server cannot listen, the
 * constructor returns before making the window, so callers must check ready() before push() or
 * window(). waitUntil() serves real events and the virtual clock in turn until a condition holds.
 * The destructor drops the window before the shared interface and session.
 */
#include "ProfileStage.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Pages.h"
#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "support/StandinCertificates.h"
#include "support/fixtures/BoardFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace gallery {

namespace {

const QString kDemoUsername = QStringLiteral("13800138000");

}  // namespace

ProfileStage::ProfileStage(kit::VirtualClock& clock) : m_clock(clock)
{
    KTAccessNetInfo::resetShared();
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets();
    settle(clock, 2);
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    session.setAccess_token(QStringLiteral("demo-token-0123456789"));
    session.setUuid(QStringLiteral("me"));
    session.setUsername(kDemoUsername);

    const auto& certificates = kt::test::TestCertificates::shared();
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    if (!account.listenTls(certificates) || !pictures.listen())
        return;
    kt::test::fixtures::installBoardPictures(pictures);
    // The pictures server's URL goes into the data before the account fixtures that use it are
    // installed.
    data->mediaBase = pictures.url(QStringLiteral("/")).toString();
    kt::test::fixtures::installProfileFixtures(account, data);
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    KTShared<KTUserAccountInterface>::reset();

    m_window = std::make_unique<kit::Window>();
    m_nav = new KTNavigationController(new kit::ViewController);
    auto* tabs = new kit::TabBarController;
    tabs->setViewControllers({m_nav});
    m_window->setRootViewController(tabs);
    m_window->makeKeyAndVisible();
    settle(clock, 2);
    m_ready = true;
}

ProfileStage::~ProfileStage()
{
    m_window.reset();
    KTShared<KTUserAccountInterface>::reset();
    KTUtility::removeObjectForKey(kDemoUsername);
    KTAccessNetInfo::resetShared();
}

void ProfileStage::push(kit::ViewController* screen)
{
    screen->setHidesBottomBarWhenPushed(true);
    m_nav->pushViewController(screen, false);
}

void ProfileStage::waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the time, so one that already holds costs no waiting. Running
    // out of time is not reported.
    while (!done() && waited.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Zero lets the clock run without moving virtual time on, however long the replies take.
        m_clock.advance(0);
    }
    settle(m_clock, 4);
}

}  // namespace gallery
