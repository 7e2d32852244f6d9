/*
 * Decides from the session whether a pass is needed and requests one, showing the loading view
 * meanwhile. A caller checks `needed` first and calls `ask` only if it says yes, then pays or not
 * according to the answer.
 */
#include "Shop/KTInternetPass.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTScreenFeedback.h"
#include "Shop/KTGetPackageInterface.h"
#include "kit/core/Value.h"

namespace KTInternetPass {

namespace {

using KTApp::session;

}  // namespace

bool needed()
{
    return KTInternetPassAnswer::needed(kit::integerValue(session().channel_expires()),
                                        kit::intValue(session().chan_id()));
}

void ask(QObject* screen, std::function<void(std::optional<KTInternetPassAnswer>)> answered)
{
    // Both callbacks call `settle` first and go on only if it returns true, because the screen may
    // have gone while the request ran.
    auto settle = KTScreenFeedback::startLoading(screen, QStringLiteral("正在获取"));
    KTGetPackageInterface::shareKTAppInterface().getInternetOfPowerWithPhoneMac(
        session().mobileMac(), session().access_token(),
        [settle, answered](const QJsonValue& reply) {
            if (settle())
                answered(KTInternetPassAnswer::read(reply));
        },
        [settle, answered](const kit::HttpError&) {
            // An empty optional tells a failed request apart from an answer that refuses the pass.
            if (settle())
                answered(std::nullopt);
        });
}

}  // namespace KTInternetPass
