/*
 * Sets up the process-wide state that app tests run against: fixed device details, local servers,
 * settings that point at them, and shared clients. The constructor starts the servers first, then
 * overrides the settings with their addresses, and finally drops the shared clients and calls
 * restart() to load secrets. The destructor drops the shared objects and the device overrides
 * again.
 */
#include "AppCoreEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppInterface.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTUpdateAPP.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTVlogSingleton.h"
#include "Shop/KTGetPackageInterface.h"
#include "kit/core/Files.h"
#include "kit/core/Settings.h"
#include "kit/device/DeviceInfo.h"
#include "support/StandinCertificates.h"

#include <QTest>

namespace kt::test {

namespace {

void dropClients()
{
    KTShared<KTAppInterface>::reset();
    KTShared<KTGetPackageInterface>::reset();
    KTShared<KTUpdateAPP>::reset();
    KTShared<KTHotMessageInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
}

}  // namespace

AppCoreEnvironment::AppCoreEnvironment()
{
    kit::DeviceInfo::Overrides device;
    device.bundleVersion = QStringLiteral("2.1");
    device.preferredLanguages = QStringList{"zh-Hans-CN"};
    device.machine = QStringLiteral("iPhone7,2");
    device.systemVersion = QStringLiteral("9.2");
    device.ipv4Addresses = QStringList{"192.168.1.23"};
    kit::DeviceInfo::setOverrides(device);
    const QString idPath = home() + QStringLiteral("/advertising-id");
    // A failed QVERIFY returns from the constructor at once, so none of the later setup runs.
    QVERIFY(kit::Files::writeAtomic(idPath, kAdvertisingId));
    kit::DeviceInfo::setIdentifierPath(idPath);

    const auto& certificates = TestCertificates::shared();
    // Only the account server listens over TLS; its certificate comes from the same set as this
    // extra CA.
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
    QVERIFY(api.listen());
    QVERIFY(community.listen());
    QVERIFY(upgrade.listen());
    QVERIFY2(account.listenTls(certificates), qPrintable(certificates.error()));

    // The URLs are read after the servers are listening, so keep this block below the listen
    // calls.
    kit::Settings::override("kKTAppAPIMsQuorin", api.url("/kestrum/").toString());
    kit::Settings::override("kKTAppChatQuorin", community.url("/Interfaces/Appv27/").toString());
    kit::Settings::override("kKTAppUpgradeQuorin", upgrade.url("/").toString());
    kit::Settings::override("kKTAppPassportQuorin", account.url("/").toString());
    kit::Settings::override("kKTSignature1Prefix", kSignPrefix);
    kit::Settings::override("kKTSignature1Suffix", kSignSuffix);
    kit::Settings::override("kKTApiSecret", kApiSecret);
    kit::Settings::override("kKTUserAccountClientID", kClientId);
    kit::Settings::override("KKTUserAccountClientSecret", kClientSecret);
    dropClients();
    restart();
}

AppCoreEnvironment::~AppCoreEnvironment()
{
    dropClients();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    kit::DeviceInfo::resetOverrides();
}

void AppCoreEnvironment::restart()
{
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
    bool loaded = false;
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    // Keeps processing events while it waits, so the callback may arrive after loadSecrets()
    // returns; the check fails on timeout.
    QTRY_VERIFY(loaded);
}

// Copies every pair whose key is not exactly "sign", keeping order and duplicates: a=1, sign=x,
// b=2 becomes a=1, b=2.
Pairs withoutSign(const Pairs& pairs)
{
    Pairs rest;
    for (const auto& pair : pairs)
        if (pair.first != u"sign")
            rest.append(pair);
    return rest;
}

}  // namespace kt::test
