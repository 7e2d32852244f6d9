#include "support/StandinSet.h"

#include "kit/core/Settings.h"
#include "kit/net/HttpClient.h"
#include "support/StandinCertificates.h"

namespace kt::test {

// The fixed ports here are not used by StandinSet.
const std::vector<StandinServerInfo>& standinServerInfos()
{
    static const std::vector<StandinServerInfo> all = {
        {StandinRole::Api, "api", "kKTAppAPIMsQuorin", 18080, false, "/kestrum/"},
        {StandinRole::Community, "community", "kKTAppChatQuorin", 18081, false, "/Interfaces/Appv27/"},
        {StandinRole::Account, "account", "kKTAppPassportQuorin", 18443, true, "/"},
        {StandinRole::Order, "order", "kKTAppOrderQuorin", 18444, true, "/api/"},
        {StandinRole::Upgrade, "upgrade", "kKTAppUpgradeQuorin", 18082, false, "/"},
        {StandinRole::Financing, "financing", "kKTFinancingQuorin", 18083, true, "/kestrum/p2p?"},
    };
    return all;
}

QString standinBaseUrl(const StandinServerInfo& info, quint16 port)
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(info.tls ? "https" : "http")
        .arg(port)
        .arg(info.basePath);
}

StandinSet::StandinSet()
{
    const auto& certificates = TestCertificates::shared();
    for (const StandinServerInfo& info : standinServerInfos()) {
        auto server = std::make_unique<StandinServer>();
        const bool listening = info.tls ? server->listenTls(certificates) : server->listen();
        // The listen call is made on its own line, so a failure does not keep later servers from
        // starting; one failure leaves the set invalid.
        m_valid = m_valid && listening;
        kit::Settings::override(QString::fromLatin1(info.settingKey), standinBaseUrl(info, server->port()));
        m_servers[size_t(info.role)] = std::move(server);
    }
    kit::Settings::override(QStringLiteral("kKTReachabilityHost"),
                            QStringLiteral("127.0.0.1:%1").arg(api().port()));
    kit::HttpClient::setExtraCaCertificates(certificates.ca().toPem());
}

StandinSet::~StandinSet()
{
    // Withdraws only the extra CA; the settings overrides stay.
    kit::HttpClient::setExtraCaCertificates({});
}

}  // namespace kt::test
