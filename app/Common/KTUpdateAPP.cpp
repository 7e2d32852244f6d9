/*
 * Asks the upgrade server about this installation with one GET, passing the answer to the caller's
 * callbacks.
 */
#include "KTUpdateAPP.h"

#include "KTAccessNetInfo.h"
#include "KTSettingKeys.h"
#include "kit/device/DeviceInfo.h"

KTUpdateAPP::KTUpdateAPP()
    : KTServerClient(KTSettingKeys::kKTAppUpgradeQuorin, kit::HttpClient::Encoding::Json)
{
}

QString KTUpdateAPP::macWithColons(const QString& mobileMac)
{
    QString mac = mobileMac.size() >= 12 ? mobileMac : QStringLiteral("000000000000");
    // Each position already counts the colons inserted before it, so the order must stay
    // ascending: "aabbccddeeff" becomes "aa:bbccddeeff", then "aa:bb:ccddeeff", and ends as
    // "aa:bb:cc:dd:ee:ff".
    for (int position : {2, 5, 8, 11, 14})
        mac.insert(position, u':');
    return mac;
}

void KTUpdateAPP::updateApp(KTSuccess success, KTFailure failure, QObject* context)
{
    KTAccessNetInfo& session = KTAccessNetInfo::shareKTAccessNetInfo();
    const kit::Params params = {
        {"MAC", macWithColons(session.mobileMac())},
        {"channel", session.chan_id()},
        {"version", kit::DeviceInfo::bundleVersion()},
        {"model", "DAZOZUROZE_ZEZ"},
    };
    get("upgrade.php", params, std::move(success), std::move(failure), context);
}
