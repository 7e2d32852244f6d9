#include "support/AppFixture.h"

#include "KTScreens.h"
#include "kit/core/Files.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"

#include <QCoreApplication>

namespace kt::test {

namespace {
void freshState()
{
    kit::UserDefaults::standard().reset();
    kit::Settings::clearOverrides();
    kit::NotificationCenter::defaultCenter().removeAllObservers();
    kit::Localization::clear();
    kit::Log::setSink(nullptr);
}
}  // namespace

AppFixture::AppFixture()
{
    kit::Files::setHome(home());
    kit::CredentialStore::setCurrent(&m_credentials);
    freshState();
    // Screens open other features' screens through the app's navigator, as after start-up.
    KTInstallNavigator();
}

AppFixture::~AppFixture()
{
    freshState();
    // Drop queued deliveries meant for this test's observers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kit::Files::setHome(QString());
    kit::CredentialStore::setCurrent(nullptr);
}

QString AppFixture::home() const
{
    return m_dir.path() + QStringLiteral("/home");
}

QString AppFixture::defaultsPath() const
{
    return kit::UserDefaults::standard().path();
}

}  // namespace kt::test
