#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>
#include <functional>
#include <memory>

// What the kit's media classes need of Qt Multimedia, as its module (kit/multimedia)
// hands it out. Header-only on purpose: the module implements it with Qt and plain C++
// and never calls into the kit, so Qt Multimedia loads only when a sound first plays
// or the camera is first asked for. New media code that needs Qt Multimedia adds a
// method here and its body in the module; kit/media itself includes no Qt Multimedia.
namespace kit {

class MediaEngine {
public:
    class SoundEffect {
    public:
        virtual ~SoundEffect() = default;
        virtual void play() = 0;
    };

    // PCM on the default audio output.
    class PcmOutput {
    public:
        virtual ~PcmOutput() = default;
        virtual void setVolume(float volume) = 0;
        virtual void stop() = 0;
    };

    // The default microphone, its samples folded to mono.
    class Microphone {
    public:
        virtual ~Microphone() = default;
        virtual bool start() = 0;
        // What came since the last call, as samples in -1…1 at sampleRate().
        virtual QVector<float> takeMono() = 0;
        virtual void stop() = 0;
        virtual int sampleRate() const = 0;
    };

    virtual ~MediaEngine() = default;

    virtual bool hasVideoInput() = 0;
    virtual bool hasAudioOutput() = 0;
    // One picture from the default camera. `done` runs once on the GUI thread with the
    // picture or an error text (empty text: no camera); the capture's objects are
    // children of `owner` and go with it.
    virtual void captureStill(QObject* owner, std::function<void(const QImage&, const QString&)> done) = 0;
    // A short sound from a WAV file ("qrc:" or file URL), played without waiting.
    virtual std::unique_ptr<SoundEffect> soundEffect(const QUrl& source) = 0;
    // Plays `samples` (8-bit unsigned or 16-bit signed PCM) once; `ended` runs once, from
    // the output's own signal, when they have played (true) or the output failed.
    virtual std::unique_ptr<PcmOutput> playPcm(const QByteArray& samples, int sampleRate, int channels,
                                               int bitsPerSample, float volume,
                                               std::function<void(bool ok)> ended) = 0;
    // The default microphone asked for `sampleRate` (a device that refuses it records at
    // its own); `onData` runs on the GUI thread when samples wait. Null without one.
    virtual std::unique_ptr<Microphone> microphone(int sampleRate, std::function<void()> onData) = 0;

    // The engine of this process; loads the module on first use, nullptr without it.
    static MediaEngine* shared();
};

using MediaEngineEntry = MediaEngine* (*)();
inline constexpr const char* kMediaModule = "kit_multimedia";
inline constexpr const char* kMediaEntry = "kt_media_engine";

}  // namespace kit
