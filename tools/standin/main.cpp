// The stand-in servers as a program: each server the app talks to, on loopback at a
// fixed port, answering with fixture data. `--config-out FILE` writes a settings file
// (for KT_CONFIG) that points the app at them.
#include "StandinAccounts.h"
#include "StandinCheck.h"
#include "StandinFixtures.h"
#include "StandinPeople.h"
#include "StandinPosts.h"
#include "kit/media/WavFile.h"
#include "kit/messaging/XmppStanza.h"
#include "support/ProsodyServer.h"
#include "support/StandinCertificates.h"
#include "support/StandinServer.h"
#include "support/fixtures/AppCoreFixtures.h"

#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The private Prosody's client port when the stand-ins listen on their fixed ports.
constexpr quint16 kFixedMessagingPort = 18222;

int quitPipe[2] = {-1, -1};

// SIGTERM/SIGINT end the event loop normally, so a temporary test CA is removed.
void quitOnSignal(QCoreApplication& app)
{
    if (::pipe(quitPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    const auto handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(quitPipe[1], &byte, 1);
    };
    std::signal(SIGTERM, handler);
    std::signal(SIGINT, handler);
}

// Two seconds of something like speech (syllables of a voiced tone) as a 16-bit mono WAV
// at 8 kHz: the voice recorder's input on a machine without a microphone.
QByteArray sampleVoice()
{
    constexpr int kRate = 8000;
    constexpr int kSamples = 2 * kRate;
    QByteArray wav = kit::wavHeader(kRate, 1, 2 * kSamples);
    wav.resize(44 + 2 * kSamples);
    char* p = wav.data();
    for (int i = 0; i < kSamples; ++i) {
        const double t = double(i) / kRate;
        const double syllable = std::fmod(t, 0.4);  // 0.3 s voiced, 0.1 s pause
        const double envelope = syllable < 0.3 ? std::sin(M_PI * syllable / 0.3) : 0;
        const double pitch = 180 + 60 * std::sin(2 * M_PI * 0.7 * t);
        double value = 0;
        for (int harmonic = 1; harmonic <= 4; ++harmonic)
            value += std::sin(2 * M_PI * pitch * harmonic * t) / harmonic;
        qToLittleEndian<qint16>(qint16(std::lround(9000 * envelope * value)), p + 44 + 2 * i);
    }
    return wav;
}

// The port of each server's address in a settings file this program wrote.
QHash<QByteArray, quint16> earlierPorts(const QString& path)
{
    QHash<QByteArray, quint16> ports;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return ports;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QUrl url(QString::fromUtf8(line.mid(equals + 1).trimmed()));
        if (url.port() > 0)
            ports.insert(line.left(equals).trimmed(), quint16(url.port()));
    }
    return ports;
}

}  // namespace

int main(int argc, char** argv)
{
    // Some fixtures draw their pictures (with text) when installed: a GUI application on
    // the offscreen platform, which needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("standin");

    QCommandLineParser parser;
    parser.setApplicationDescription("The hotspot app's stand-in servers on 127.0.0.1.");
    parser.addHelpOption();
    QCommandLineOption configOut("config-out", "Write a settings file for KT_CONFIG to <file>.", "file");
    parser.addOption(configOut);
    QCommandLineOption prosody("prosody",
                               "Also start a private Prosody with the messaging accounts of the demo user "
                               "and the demo peer, and point "
                               "the app at it (without it the app uses its embedded messaging service).");
    parser.addOption(prosody);
    QCommandLineOption check("check",
                             "Install every fixture, then end without listening (the build's test).");
    parser.addOption(check);
    QCommandLineOption freePorts("free-ports",
                                 "Listen on free ports instead of the fixed ones (beside a running ./run).");
    parser.addOption(freePorts);
    QCommandLineOption portsFrom("ports-from",
                                 "Listen on the ports an earlier settings file <file> names: started again "
                                 "for an app that still runs.",
                                 "file");
    parser.addOption(portsFrom);
    parser.process(app);
    quitOnSignal(app);

    std::vector<std::unique_ptr<kt::test::StandinServer>> running;
    std::map<kt::test::StandinRole, kt::test::StandinServer*> byRole;
    for (const auto& info : kt::test::standinServerInfos()) {
        running.push_back(std::make_unique<kt::test::StandinServer>());
        byRole.emplace(info.role, running.back().get());
    }
    const auto installFixtures = [&byRole] {
        for (const auto& info : kt::test::standinServerInfos())
            standin::installFixtures(info.role, *byRole.at(info.role));
        standin::posts::install(byRole);
        standin::people::install(byRole);
    };
    if (parser.isSet(check)) {
        installFixtures();
        return standin::check(byRole) ? 0 : 1;
    }

    // The HTTPS stand-ins' certificates: kept beside the settings from one run to the next
    // (making them took a third of the start), else made for this run only.
    std::unique_ptr<kt::test::TestCertificates> kept;
    if (parser.isSet(configOut))
        kept = std::make_unique<kt::test::TestCertificates>(
            QFileInfo(parser.value(configOut)).dir().filePath(QStringLiteral("certificates")));
    const kt::test::TestCertificates& certificates = kept ? *kept : kt::test::TestCertificates::shared();
    const QHash<QByteArray, quint16> earlier = earlierPorts(parser.value(portsFrom));
    for (const auto& info : kt::test::standinServerInfos()) {
        kt::test::StandinServer* server = byRole.at(info.role);
        const quint16 port = parser.isSet(portsFrom)   ? earlier.value(info.settingKey)
                             : parser.isSet(freePorts) ? 0
                                                       : info.fixedPort;
        const bool listening = info.tls ? server->listenTls(certificates, port) : server->listen(port);
        if (!listening) {
            std::fprintf(stderr, "standin: %s cannot listen on 127.0.0.1:%u%s%s\n", info.name, unsigned(port),
                         info.tls ? " (TLS) " : "", info.tls ? qPrintable(certificates.error()) : "");
            return 1;
        }
    }
    // The pictures' addresses name the port the community stand-in got.
    standin::setCommunityPort(byRole.at(kt::test::StandinRole::Community)->port());

    QByteArray config = "# Written by tools/standin: the app's servers on loopback.\n";
    for (const auto& info : kt::test::standinServerInfos()) {
        const QString url = kt::test::standinBaseUrl(info, byRole.at(info.role)->port());
        std::printf("standin: %-9s %s\n", info.name, qPrintable(url));
        config += QByteArray(info.settingKey) + " = " + url.toUtf8() + "\n";
    }
    config += "kKTReachabilityHost = 127.0.0.1:" + QByteArray::number(running.front()->port()) + "\n";
    // The HTTPS stand-ins' test CA: the app trusts it in addition to the system store.
    config += "kKTExtraCaFile = " + certificates.caPath().toUtf8() + "\n";
    // The stand-in wallet pays (README: "fail", "cancel" or "notinstalled" for the others).
    const QByteArray wallet = qgetenv("KT_PAY_WALLET").trimmed();
    config += "kitPayWallet = " + (wallet.isEmpty() ? QByteArray("success") : wallet) + "\n";
    // The demo phone's positions (the people nearby need one): a track ./run starts beside.
    const QFileInfo track(QStringLiteral("data/people-track.nmea"));
    if (track.isReadable())
        config += "kitNmeaTrack = " + track.absoluteFilePath().toUtf8() + "\n";
    // ... and the places the geocoder names them after.
    const QFileInfo places(QStringLiteral("data/places.txt"));
    if (places.isReadable())
        config += "kitPlaceTable = " + places.absoluteFilePath().toUtf8() + "\n";
    // The voice recorder's input where the machine has no microphone, beside the settings.
    if (parser.isSet(configOut)) {
        const QString voice =
            QFileInfo(parser.value(configOut)).dir().filePath(QStringLiteral("voice-input.wav"));
        QSaveFile file(voice);
        const QByteArray bytes = sampleVoice();
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            config += "kitVoiceInput = " + QFileInfo(voice).absoluteFilePath().toUtf8() + "\n";
    }
    if (parser.isSet(prosody)) {
        // The same port every run, as the other stand-ins: a second instance (KT_PEER=1)
        // reconnects after ./run is started again.
        if (!parser.isSet(freePorts))
            kt::test::ProsodyServer::preferClientPort(kFixedMessagingPort);
        QString error;
        auto* server = kt::test::ProsodyServer::shared(&error);
        // The demo user and the demo peer, whom a second instance logs in as.
        const auto registered = [server](const char* uuid, const char* password) {
            const QString account = kt::test::fixtures::messagingIdOf(QString::fromLatin1(uuid));
            return server->registerUser(kit::XmppAddress::localPart(account), QString::fromLatin1(password));
        };
        if (!server || !registered(kt::test::fixtures::kDemoUuid, kt::test::fixtures::kDemoImPassword) ||
            !registered(standin::peer::kUuid, standin::peer::kImPassword)) {
            std::fprintf(stderr, "standin: Prosody cannot start: %s\n", qPrintable(error));
            return 1;
        }
        // And every account made during the run (a number registered or signed in).
        standin::accounts::whenMade([server](const standin::accounts::Account& account) {
            const QString id = kt::test::fixtures::messagingIdOf(account.uuid);
            if (!server->registerUser(kit::XmppAddress::localPart(id), account.imPassword))
                std::fprintf(stderr, "standin: Prosody did not register %s\n", qPrintable(id));
        });
        std::printf("standin: %-9s %s:%u (domain %s)\n", "messaging", qPrintable(server->host()),
                    unsigned(server->port()), kt::test::ProsodyServer::domain);
        config +=
            "kKTIMServer = " + server->host().toUtf8() + ":" + QByteArray::number(server->port()) + "\n";
        config += "kKTIMDomain = " + QByteArray(kt::test::ProsodyServer::domain) + "\n";
    }
    std::fflush(stdout);

    if (parser.isSet(configOut)) {
        // Written whole or not at all: ./run starts the app once the file is there.
        QSaveFile file(parser.value(configOut));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size() || !file.commit()) {
            std::fprintf(stderr, "standin: cannot write %s\n", qPrintable(parser.value(configOut)));
            return 1;
        }
    }
    // After the settings, beside the app's start: the servers take no request before the
    // event loop runs, so none is answered before every fixture is in place.
    installFixtures();
    return app.exec();
}
