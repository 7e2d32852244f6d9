// The application's entry: one instance per user, the resources of the static
// libraries, the real browser engine, and start-up through AppDelegate once the
// session's secrets are read.
#include "AppDelegate.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTScreens.h"
#include "kit/media/StillCamera.h"
#include "kit/ui/Application.h"
#include "kit/webengine/WebEngineSetup.h"

#include <QApplication>
#include <QUrl>

// Every .qrc under resources/ is compiled into a static library, whose resources are
// linked only when named here.
static void initResources()
{
    Q_INIT_RESOURCE(common);
    Q_INIT_RESOURCE(core);
    Q_INIT_RESOURCE(media);
}

namespace {

// URLs handed over on the command line (the desktop's scheme handler passes one).
QList<QUrl> urlsFromArguments(const QStringList& arguments)
{
    QList<QUrl> urls;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(u'-'))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls << url;
    }
    return urls;
}

QString instanceName()
{
    return QStringLiteral("KTHotspot-%1").arg(QString::fromLocal8Bit(qgetenv("USER")));
}

}  // namespace

int main(int argc, char** argv)
{
    kit::prepareWebEngine();
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KTHotspot"));
    QApplication::setOrganizationName(QStringLiteral("KTHotspot"));

    // A second start hands its URLs to the running instance and ends.
    const QList<QUrl> urls = urlsFromArguments(QApplication::arguments());
    if (kit::Application::forwardToRunningInstance(instanceName(), urls))
        return 0;

    initResources();
    kit::useWebEngine();
    // The picker's camera source takes pictures with this machine's camera, when it has one.
    kit::StillCamera::installPickerCameraSource();
    KTRegisterScreens();

    AppDelegate delegate;
    auto& application = kit::Application::sharedApplication();
    application.setDelegate(&delegate);
    application.listenForOpenURLs(instanceName());
    // The root screen depends on the token, which the credential store answers later.
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&application, urls] {
        application.finishLaunching();
        for (const QUrl& url : urls)
            application.handleOpenURL(url);
    });
    return qtApplication.exec();
}
