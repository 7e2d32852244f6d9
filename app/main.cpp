// The application's entry: one instance per user, the resources of the static
// libraries, the real browser engine (loaded with the first web page), and start-up
// through AppDelegate once the session's secrets are read. Requests and libraries the
// first screen asks for wait until its first frame is painted.
#include "AppDelegate.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTArtworkCatalogue.h"
#include "Common/KTBuiltInSettings.h"
#include "Common/KTStringsTable.h"
#include "KTScreens.h"
#include "kit/core/CredentialStore.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Localization.h"
#include "kit/core/LogSetup.h"
#include "kit/core/Settings.h"
#include "kit/core/StartHeap.h"
#include "kit/media/StillCamera.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/DesktopSession.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/web/WebEngineSetup.h"

#include <QApplication>
#include <QLocale>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

// Every .qrc under resources/ is compiled into a static library, whose resources are
// linked only when named here.
static void initResources()
{
    Q_INIT_RESOURCE(common);
    Q_INIT_RESOURCE(core);
    Q_INIT_RESOURCE(media);
    // Our vector artwork, drawn at build time.
    Q_INIT_RESOURCE(artwork);
}

namespace {

// How long quitting waits for the credential store's last writes.
constexpr int kCredentialWritesAtQuitMs = 5000;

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

// In the user's private runtime folder, where no other account can take the name first.
QString instanceSocket()
{
    return kit::Application::instanceSocketPath(kit::Settings::value(QStringLiteral("kitInstanceName")) +
                                                QStringLiteral(".socket"));
}

}  // namespace

int main(int argc, char** argv)
{
    kit::StartHeap::prepare();
    kit::Log::applyToQtCategories();
    // The font configuration is read while the rest starts; the first screen waits for it.
    kit::Font::prepareSystemFonts();
    kit::prepareWebEngine();
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KTHotspot"));
    QApplication::setOrganizationName(QStringLiteral("KTHotspot"));
    // The app speaks Chinese whatever locale the desktop session has (often none, "C"):
    // Qt's own texts, such as the file dialog's type names and dates, follow it too.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    kit::Font::useSystemFamilyByDefault();
    KTInstallBuiltInSettings();
    KTInstallStringsTable();

    // A second start hands its URLs to the running instance and ends.
    const QList<QUrl> urls = urlsFromArguments(QApplication::arguments());
    const QString socket = instanceSocket();
    if (kit::Application::forwardToRunningInstance(socket, urls))
        return 0;
    kit::Font::prepareFontList();

    kit::FirstFrame::hold();
    // Start-up benchmarks time the program to its first frame, which it reports on its
    // standard output, and its peak memory to there.
    if (qEnvironmentVariableIsSet("KT_QUIT_AFTER_FIRST_FRAME"))
        kit::FirstFrame::after(nullptr, [] {
            // At once, before the work that waited for the frame.
            std::fputs("first frame\n", stdout);
            std::fflush(nullptr);
            std::_Exit(0);
        });
    // Qt's own dialogs (the album's file dialog) speak the app's language; no first screen
    // shows one, so the texts are read after its frame.
    kit::FirstFrame::after(nullptr, [] { kit::Localization::loadQtTranslations(QStringLiteral("zh_CN")); });
    initResources();
    kit::Image::setArtworkCatalogue(KTArtworkCatalogue());
    kit::useWebEngine();
    // Each messaging user's chat history lives in a database of its own (tests keep
    // theirs in memory).
    kit::Messaging::sharedInstance().setPersistentStores(true);
    // Without a messaging server the embedded service stands in for one: the account the
    // hotspot's servers hand out registers with its first log-in.
    kit::Messaging::sharedInstance().setEmbeddedRegistration(true);
    // The picker's camera source takes pictures with this machine's camera, when it has one.
    kit::StillCamera::installPickerCameraSource();
    KTRegisterScreens();
    // Notifications show on the desktop, and a locked screen counts as the background.
    kit::DesktopSession::start();

    AppDelegate delegate;
    auto& application = kit::Application::sharedApplication();
    application.setDelegate(&delegate);
    application.listenForOpenURLs(socket);
    // The root screen depends on the token, which the credential store answers later.
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&application, urls] {
        kit::Font::finishPreparingSystemFonts();
        application.finishLaunching();
        for (const QUrl& url : urls)
            application.handleOpenURL(url);
    });
    const int status = qtApplication.exec();
    // Should the program end before its first screen, the font thread is done first.
    kit::Font::finishPreparingSystemFonts();
    // A log-out (or log-in) just before quitting is kept: the credential store's writes are
    // carried out before the program ends, within a bound.
    kit::CredentialStore::current().waitForPendingWrites(kCredentialWritesAtQuitMs);
    return status;
}
