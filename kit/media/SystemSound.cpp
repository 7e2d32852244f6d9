#include "kit/media/SystemSound.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/media/MediaEngine.h"
#include "kit/media/WavFile.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <optional>

namespace kit {

namespace {

using SoundID = SystemSound::SoundID;

struct Sound {
    QString path;
    double seconds = 0;
    std::unique_ptr<MediaEngine::SoundEffect> effect;  // made on first audible play
};

struct Completion {
    std::function<void(SoundID)> fn;
    QPointer<QObject> context;
    bool hasContext = false;
};

struct State {
    QHash<SoundID, std::shared_ptr<Sound>> sounds;
    QHash<SoundID, Completion> completions;
    SoundID next = 0x1000;  // clear of the platform's reserved ids such as 4095
    QList<SoundID> played;
    int vibrations = 0;
    std::optional<bool> audible;
};

State& state()
{
    static State s;
    return s;
}

// Seconds of sound in a PCM WAV file, or nothing when it is not one.
std::optional<double> soundSeconds(const QString& path)
{
    const std::optional<WavInfo> info = readWavInfo(path);
    return info ? std::optional<double>(info->seconds()) : std::nullopt;
}

void finished(SoundID id)
{
    const auto it = state().completions.constFind(id);
    if (it == state().completions.constEnd())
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
    const std::optional<double> seconds = path.isEmpty() ? std::nullopt : soundSeconds(path);
    if (!seconds) {
        KT_WARN(QStringLiteral("error_sound : Failed_to_create_sound"));
        return 0;
    }
    auto sound = std::make_shared<Sound>();
    sound->path = path;
    sound->seconds = *seconds;
    const SoundID id = state().next++;
    state().sounds.insert(id, sound);
    return id;
}

void SystemSound::play(SoundID id)
{
    if (id == kVibrate) {
        state().played << id;
        ++state().vibrations;
        after(nullptr, 0.4, [id] { finished(id); });
        return;
    }
    const std::shared_ptr<Sound> sound = state().sounds.value(id);
    if (!sound)
        return;
    state().played << id;
    if (isAudible()) {
        MediaEngine* engine = MediaEngine::shared();
        if (!sound->effect && engine)
            sound->effect = engine->soundEffect(QUrl(sound->path.startsWith(QLatin1Char(':'))
                                                         ? QStringLiteral("qrc") + sound->path
                                                         : QUrl::fromLocalFile(sound->path).toString()));
        if (sound->effect)
            sound->effect->play();
    }
    after(nullptr, sound->seconds, [id] { finished(id); });
}

void SystemSound::addCompletion(SoundID id, std::function<void(SoundID)> completion, QObject* context)
{
    state().completions.insert(id, {std::move(completion), context, context != nullptr});
}

void SystemSound::removeCompletion(SoundID id)
{
    state().completions.remove(id);
}

void SystemSound::dispose(SoundID id)
{
    // A playing effect may finish in the audio thread; dropping it here just stops it.
    state().sounds.remove(id);
    state().completions.remove(id);
}

double SystemSound::durationOf(SoundID id)
{
    const std::shared_ptr<Sound> sound = state().sounds.value(id);
    return sound ? sound->seconds : 0.0;
}

QList<SystemSound::SoundID> SystemSound::played()
{
    return state().played;
}

int SystemSound::vibrations()
{
    return state().vibrations;
}

bool SystemSound::isAudible()
{
    // Asked on the first play, not at start: the answer loads Qt Multimedia.
    if (!state().audible) {
        MediaEngine* engine = MediaEngine::shared();
        state().audible = engine && engine->hasAudioOutput();
    }
    return *state().audible;
}

void SystemSound::setAudible(bool audible)
{
    state().audible = audible;
}

void SystemSound::reset()
{
    state().sounds.clear();
    state().completions.clear();
    state().played.clear();
    state().vibrations = 0;
}

}  // namespace kit
