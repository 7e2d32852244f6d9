#include "support/StandinSet.h"

#include "kit/core/Settings.h"
#include "kit/net/HttpClient.h"
#include "support/StandinCertificates.h"

namespace kt::test {

const std::vector<StandinSpec>& standinSpecs()
{
    static const std::vector<StandinSpec> all = {
        {StandinRole::Api, "api", "kKTAppAPIMsQuorin", 18080, false, "/kestrum/"},
        {StandinRole::Community, "community", "kKTAppChatQuorin", 18081, false, "/Interfaces/Appv27/"},
        {StandinRole::Account, "account", "kKTAppPassportQuorin", 18443, true, "/"},
        {StandinRole::Order, "order", "kKTAppOrderQuorin", 18444, true, "/api/"},
        {StandinRole::Upgrade, "upgrade", "kKTAppUpgradeQuorin", 18082, false, "/"},
        {StandinRole::Financing, "financing", "kKTFinancingQuorin", 18083, false, "/kestrum/p2p?"},
    };
    return all;
}

QString standinBaseUrl(const StandinSpec& spec, quint16 port)
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(spec.tls ? "https" : "http")
        .arg(port)
        .arg(spec.basePath);
}

StandinSet::StandinSet()
{
    const auto& certificates = TestCertificates::shared();
    for (const StandinSpec& spec : standinSpecs()) {
        auto server = std::make_unique<StandinServer>();
        const bool listening = spec.tls ? server->listenTls(certificates) : server->listen();
        m_valid = m_valid && listening;
        kit::Settings::override(QString::fromLatin1(spec.settingKey), standinBaseUrl(spec, server->port()));
        m_servers[size_t(spec.role)] = std::move(server);
    }
    kit::Settings::override(QStringLiteral("kKTReachabilityHost"),
                            QStringLiteral("127.0.0.1:%1").arg(api().port()));
    kit::HttpClient::setExtraCaCertificates({certificates.ca()});
}

StandinSet::~StandinSet()
{
    kit::HttpClient::setExtraCaCertificates({});
}

}  // namespace kt::test
