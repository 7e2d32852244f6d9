#pragma once

#include "support/StandinServer.h"

#include <array>
#include <memory>
#include <vector>

namespace kt::test {

// The servers the app talks to, as the settings name their base URLs.
enum class StandinRole { Api, Community, Account, Order, Upgrade, Financing };

struct StandinServerInfo {
    StandinRole role;
    const char* name;
    const char* settingKey;  // the base-URL key of the app's settings
    quint16 fixedPort;       // the port tools/standin uses
    bool tls;
    const char* basePath;  // what follows host and port in the base URL
};

const std::vector<StandinServerInfo>& standinServerInfos();
QString standinBaseUrl(const StandinServerInfo& info, quint16 port);

// All six stand-ins in-process on free ports, for tests of the app's server
// clients: the settings' base URLs point at them (overrides, put back by the app
// fixture) and clients trust their test CA. Unscripted paths answer a JSON 404.
class StandinSet {
public:
    StandinSet();
    ~StandinSet();
    StandinSet(const StandinSet&) = delete;
    StandinSet& operator=(const StandinSet&) = delete;

    bool isValid() const { return m_valid; }
    StandinServer& server(StandinRole role) { return *m_servers[size_t(role)]; }
    StandinServer& api() { return server(StandinRole::Api); }
    StandinServer& community() { return server(StandinRole::Community); }
    StandinServer& account() { return server(StandinRole::Account); }
    StandinServer& order() { return server(StandinRole::Order); }
    StandinServer& upgrade() { return server(StandinRole::Upgrade); }
    StandinServer& financing() { return server(StandinRole::Financing); }

private:
    std::array<std::unique_ptr<StandinServer>, 6> m_servers;
    bool m_valid = true;
};

}  // namespace kt::test
