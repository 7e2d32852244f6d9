#include "Common/KTBuiltInSettings.h"

#include "kit/core/CredentialStoreKeychain.h"
#include "kit/core/Files.h"
#include "kit/core/Settings.h"
#include "kit/net/HttpClient.h"

void KTInstallBuiltInSettings()
{
    // The same values as config/app.ini. Hosts are the local stand-in servers, so nothing
    // the project runs reaches beyond this machine.
    kit::Settings::setDefaults({
        {"kKTAppAPIMsQuorin", "http://127.0.0.1:18080/kestrum/"},
        {"kKTAppChatQuorin", "http://127.0.0.1:18081/Interfaces/Appv27/"},
        {"kKTAppPassportQuorin", "https://127.0.0.1:18443/"},
        {"kKTAppOrderQuorin", "https://127.0.0.1:18444/api/"},
        {"kKTAppUpgradeQuorin", "http://127.0.0.1:18082/"},
        {"kKTFinancingQuorin", "https://127.0.0.1:18083/kestrum/p2p?"},
        {"kKTSignature1Prefix", "Kt7w3Qp9X", true},
        {"kKTSignature1Suffix", "m4Rz8", true},
        {"kKTApiSecret", "Hs8f2KqL0vN3xT6w", true},
        {"kKTUserAccountClientID", "3f9a6c1e8b2d47f0a5c9e1b7d3f60a28"},
        {"KKTUserAccountClientSecret", "Z8pQ2vR7mK4tW1xY9nB6cD3fG5hJ0sLa", true},
        {"kKTIMAppKey", "kestrumwifi#hotspotchat01"},
        {"kKTIMApnsCertName", "apns_olvano_sandbox"},
        // Messaging server ("host:port") and domain; no server keeps the embedded service.
        {"kKTIMServer", ""},
        {"kKTIMDomain", ""},
        {"kKTObjectStoreAppID", "q3Vx8LmN2pR6tY9wB4cF7hJ1kD5sG0aZ3eU8iO2r"},
        {"kKTObjectStoreClientKey", "T6yH1nM9bV4cX7zA2sD5fG8hJ3kL0qW6eR9tY4uI", true},
        {"kKTWeiXinPayAppID", "wx3c5e7a9b1d2f4680"},
        {"kKTWeiXinPaySignPackage", "Sign=WXPay"},
        {"kKTAliPayAppScheme", "kthotspot"},
        {"kKTUnionPayMode", "00"},
        {"kKTServicePhoneNumber", "400-820-1234"},
        {"kKTOfficialQQ", "800012345"},
        {"kKTImei", "012555001197276"},
        {"kKTDefaultChanID", "45"},
        {"kKTOfficialUserID", "20150425182331703432383583"},
        {"kKTOfficialUserName", QStringLiteral("小助手")},
        {"kKTReachabilityHost", "127.0.0.1:18080"},
        // The name the keyring entries and the single-instance socket go by: a second
        // instance on the same desktop (./run's demo peer) names its own.
        {"kitInstanceName", "KTHotspot"},
        // The two chat-only accounts.
        {"kKTChatOnlyAccountUUID1", "20150425182331707309736546"},
        {"kKTChatOnlyAccountUUID2", "20150417184100687006207050"},
    });
    // ./run's stand-in servers write the file of their test CA here.
    kit::HttpClient::setExtraCaFileSetting(QStringLiteral("kKTExtraCaFile"));
    kit::Files::setAppFolderName(QStringLiteral("KTHotspot"));
    kit::CredentialStoreKeychain::setDefaultService(kit::Settings::value(QStringLiteral("kitInstanceName")));
}
