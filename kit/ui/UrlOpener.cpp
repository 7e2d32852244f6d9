#include "kit/ui/UrlOpener.h"

#include "kit/core/Log.h"
#include "kit/ui/Application.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"

#include <QProcess>
#include <QStandardPaths>

namespace kit {

namespace {

struct UrlOpenerState {
    bool telephone = false;
    int desktopOpeners = 0;
    std::function<bool(const QUrl&)> handler;
    QList<QUrl> opened;
};

UrlOpenerState& urlOpenerState()
{
    static UrlOpenerState s;
    return s;
}

// Nothing on this desktop opens the link: one line in the log (the scheme only: an address
// may carry a token) and a notice on the screen, where the user looks for the page.
void couldNotOpen(const QUrl& url, const QString& why)
{
    KT_WARN(QStringLiteral("nothing opened a %1 link: %2").arg(url.scheme(), why));
    if (Window* window = Application::sharedApplication().overlayHost())
        Toast::show(window, QStringLiteral("没有可以打开此链接的应用"));
}

// The desktop's opener, xdg-open, in the background. Its own output (on a desktop with no
// browser it tries a dozen and says so) stays out of the terminal; how it ends tells
// whether anything opened the link. It is never ended with the app: the browser it starts
// may run under it.
bool openOnDesktop(const QUrl& url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        couldNotOpen(url, QStringLiteral("no xdg-open"));
        return false;
    }
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto ended = [process, url](const QString& failure) {
        --urlOpenerState().desktopOpeners;
        process->deleteLater();
        if (!failure.isEmpty())
            couldNotOpen(url, failure);
    };
    QObject::connect(process, &QProcess::finished, process, [ended](int code, QProcess::ExitStatus how) {
        ended(how == QProcess::NormalExit && code == 0 ? QString()
                                                       : QStringLiteral("xdg-open ended with %1").arg(code));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(QStringLiteral("xdg-open did not start"));
    });
    ++urlOpenerState().desktopOpeners;
    process->start();
    return true;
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
    return openOnDesktop(url);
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

int UrlOpener::desktopOpenersRunning()
{
    return urlOpenerState().desktopOpeners;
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
