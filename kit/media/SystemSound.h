#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>

// Short user-interface sounds and the vibration, played fire-and-forget. Sounds play
// through the desktop's audio where there is an output; where there is none (CI, a
// headless box) they are silent, and everything else behaves the same: ids, recording
// and completions, which run on the kit clock once the sound's length has passed.
namespace kit {

class SystemSound {
public:
    using SoundID = quint32;
    static constexpr SoundID kVibrate = 4095;

    // An id for a WAV file (a file path, a "qrc:" URL, or a phone system-sound path
    // "/System/Library/Audio/UISounds/<name>", which maps to the kit's own cues).
    // 0 when the file is missing or unreadable; that is logged.
    static SoundID create(const QUrl& fileUrl);
    // Plays once; 0 and unknown ids do nothing, kVibrate vibrates.
    static void play(SoundID id);
    // Runs after each play of `id` has finished (bound to `context` when given).
    static void addCompletion(SoundID id, std::function<void(SoundID)> completion,
                              QObject* context = nullptr);
    static void removeCompletion(SoundID id);
    static void dispose(SoundID id);
    // The desktop cannot vibrate: recorded only.
    static void vibrate() { play(kVibrate); }

    // Where a path names a phone system sound, the kit's own file for it.
    static QString resolve(const QUrl& fileUrl);
    static double durationOf(SoundID id);

    // --- for tests ---
    static QList<SoundID> played();
    static int vibrations();
    static bool isAudible();
    static void setAudible(bool audible);
    static void reset();
};

}  // namespace kit
