#include "kit/media/SystemSound.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/media/MediaEngine.h"
#include "kit/media/WavFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <memory>
#include <optional>

namespace kit {

namespace {

using SoundID = SystemSound::SoundID;

// A cue is read whole when it is made, as the phone loads a system sound: playing it
// never waits on the file, and no loader is left running when the program ends.
struct Sound {
    WavInfo info;
    QByteArray samples;
    std::unique_ptr<MediaEngine::PcmOutput> output;  // the latest play, while audible
};

struct Completion {
    std::function<void(SoundID)> fn;
    QPointer<QObject> context;
    bool hasContext = false;
};

struct SystemSoundState {
    QHash<SoundID, std::shared_ptr<Sound>> sounds;
    QHash<SoundID, Completion> completions;
    SoundID next = 0x1000;  // clear of the platform's reserved ids such as 4095
    QList<SoundID> played;
    int vibrations = 0;
    std::optional<bool> audible;
};

SystemSoundState& systemSoundState()
{
    static SystemSoundState s;
    return s;
}

// The samples of a PCM WAV file, or nothing when it is not one.
std::shared_ptr<Sound> readSound(const QString& path)
{
    const std::optional<WavInfo> info = readWavInfo(path);
    QFile file(path);
    if (!info || !file.open(QIODevice::ReadOnly) || !file.seek(info->dataOffset))
        return nullptr;
    auto sound = std::make_shared<Sound>();
    sound->info = *info;
    sound->samples = file.read(info->dataBytes);
    return sound;
}

// Outputs end with the application, before the audio system's own statics go.
void stopOutputs()
{
    for (const std::shared_ptr<Sound>& sound : std::as_const(systemSoundState().sounds))
        sound->output.reset();
}

void finished(SoundID id)
{
    const auto it = systemSoundState().completions.constFind(id);
    if (it == systemSoundState().completions.constEnd())
        return;
    const Completion c = *it;
    if (c.fn && (!c.hasContext || c.context))
        c.fn(id);
}

}  // namespace

QString SystemSound::resolve(const QUrl& fileUrl)
{
    static const QString systemSounds = QStringLiteral("/System/Library/Audio/UISounds/");
    if (fileUrl.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + fileUrl.path();
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : fileUrl.toString();
    if (path.startsWith(systemSounds))
        return QStringLiteral(":/media/UISounds/") + path.mid(systemSounds.size());
    return path;
}

SystemSound::SoundID SystemSound::create(const QUrl& fileUrl)
{
    const QString path = resolve(fileUrl);
    const std::shared_ptr<Sound> sound = path.isEmpty() ? nullptr : readSound(path);
    if (!sound) {
        KT_WARN(QStringLiteral("error_sound : Failed_to_create_sound"));
        return 0;
    }
    const SoundID id = systemSoundState().next++;
    systemSoundState().sounds.insert(id, sound);
    return id;
}

void SystemSound::play(SoundID id)
{
    if (id == kVibrate) {
        systemSoundState().played << id;
        ++systemSoundState().vibrations;
        after(nullptr, 0.4, [id] { finished(id); });
        return;
    }
    const std::shared_ptr<Sound> sound = systemSoundState().sounds.value(id);
    if (!sound)
        return;
    systemSoundState().played << id;
    if (isAudible()) {
        if (MediaEngine* engine = MediaEngine::shared()) {
            static const bool stopsAtQuit = (qAddPostRoutine(stopOutputs), true);
            Q_UNUSED(stopsAtQuit);
            // Played again, it starts over.
            sound->output.reset();
            sound->output = engine->playPcm(sound->samples, sound->info.sampleRate, sound->info.channels,
                                            sound->info.bitsPerSample, 1.0f, {});
        }
    }
    after(nullptr, sound->info.seconds(), [id] { finished(id); });
}

void SystemSound::addCompletion(SoundID id, std::function<void(SoundID)> completion, QObject* context)
{
    systemSoundState().completions.insert(id, {std::move(completion), context, context != nullptr});
}

void SystemSound::removeCompletion(SoundID id)
{
    systemSoundState().completions.remove(id);
}

void SystemSound::dispose(SoundID id)
{
    // Dropping a playing output just stops it.
    systemSoundState().sounds.remove(id);
    systemSoundState().completions.remove(id);
}

double SystemSound::durationOf(SoundID id)
{
    const std::shared_ptr<Sound> sound = systemSoundState().sounds.value(id);
    return sound ? sound->info.seconds() : 0.0;
}

QList<SystemSound::SoundID> SystemSound::played()
{
    return systemSoundState().played;
}

int SystemSound::vibrations()
{
    return systemSoundState().vibrations;
}

bool SystemSound::isAudible()
{
    // Asked on the first play, not at start: the answer loads Qt Multimedia.
    if (!systemSoundState().audible) {
        MediaEngine* engine = MediaEngine::shared();
        systemSoundState().audible = engine && engine->hasAudioOutput();
    }
    return *systemSoundState().audible;
}

void SystemSound::setAudible(bool audible)
{
    systemSoundState().audible = audible;
}

void SystemSound::reset()
{
    systemSoundState().sounds.clear();
    systemSoundState().completions.clear();
    systemSoundState().played.clear();
    systemSoundState().vibrations = 0;
}

}  // namespace kit
