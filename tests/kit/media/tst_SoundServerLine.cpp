#include "kit/core/OnDemand.h"
#include "kit/media/MediaEngine.h"
#include "support/TestRegistry.h"

#include <QStringList>
#include <QTest>

namespace {

QStringList passedOn;

void keep(QtMsgType, const QMessageLogContext&, const QString& text)
{
    passedOn << text;
}

}  // namespace

// Without a sound server Qt Multimedia writes a line to the terminal after every voice
// message; once the media module is in, that line goes no further and every other does.
class TestSoundServerLine : public QObject {
    Q_OBJECT
private slots:
    void onlyTheNoServerLineIsDropped()
    {
        if (kit::OnDemand::isLoaded(kit::kMediaModule))
            QSKIP("the media module was loaded before this test's handler");
        const QtMessageHandler before = qInstallMessageHandler(keep);
        auto* engine = kit::MediaEngine::shared();
        // Asks Qt Multimedia for the devices, which meets the sound server or its absence.
        if (engine)
            engine->hasAudioOutput();
        qWarning("PulseAudioService: pa_context_connect() failed");
        qWarning("PulseAudioService: Context terminated.");
        qWarning("a warning of the app's own");
        qInstallMessageHandler(before);
        QVERIFY(engine);
        QVERIFY(!passedOn.join('\n').contains("pa_context_connect"));
        QVERIFY(passedOn.contains("PulseAudioService: Context terminated."));
        QVERIFY(passedOn.contains("a warning of the app's own"));
    }
};

KT_TEST(TestSoundServerLine)
#include "tst_SoundServerLine.moc"
