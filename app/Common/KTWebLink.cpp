#include "Common/KTWebLink.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAppState.h"
#include "kit/core/Value.h"

namespace KTWebLink {

bool internetGateOpen()
{
    KTAccessNetInfo& info = KTAccessNetInfo::shareKTAccessNetInfo();
    const bool internetTime =
        kit::integerValue(info.channel_expires()) > 0 || kit::intValue(info.chan_id()) == 45;
    return internetTime && KTAppState::isNetworkReachable();
}

QUrl webURL(const QString& text)
{
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty() ? url : QUrl();
}

}  // namespace KTWebLink
