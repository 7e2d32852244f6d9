#include "kit/ui/UrlOpener.h"

#include "kit/core/Log.h"

#include <QDesktopServices>

namespace kit {

namespace {

struct UrlOpenerState {
    bool telephone = false;
    std::function<bool(const QUrl&)> handler;
    QList<QUrl> opened;
};

UrlOpenerState& urlOpenerState()
{
    static UrlOpenerState s;
    return s;
}

}  // namespace

bool UrlOpener::canOpenURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("tel"))
        return urlOpenerState().telephone && !url.path().trimmed().isEmpty();
    return false;
}

bool UrlOpener::openURL(const QUrl& url)
{
    if (!canOpenURL(url)) {
        KT_WARN(QStringLiteral("refused to open a URL with scheme \"%1\"").arg(url.scheme()));
        return false;
    }
    UrlOpenerState& s = urlOpenerState();
    s.opened.append(url);
    if (s.handler)
        return s.handler(url);
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setTelephoneAllowed(bool allowed)
{
    urlOpenerState().telephone = allowed;
}

bool UrlOpener::isTelephoneAllowed()
{
    return urlOpenerState().telephone;
}

void UrlOpener::setHandler(std::function<bool(const QUrl&)> handler)
{
    urlOpenerState().handler = std::move(handler);
}

QList<QUrl> UrlOpener::opened()
{
    return urlOpenerState().opened;
}

void UrlOpener::clearOpened()
{
    urlOpenerState().opened.clear();
}

}  // namespace kit
