#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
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

    // A camera as the system lists it; position 0 unspecified, 1 back, 2 front.
    struct VideoInput {
        QString id;
        QString name;
        int position = 0;
    };

    // One camera frame as 4:2:0 bi-planar: the luma plane, then interleaved Cb/Cr pairs at
    // half width and half height, each plane with its bytes per row.
    struct BiPlanarFrame {
        int width = 0;
        int height = 0;
        QByteArray luma;
        int lumaBytesPerRow = 0;
        QByteArray chroma;
        int chromaBytesPerRow = 0;
    };

    // A running camera; frames and errors reach the callbacks on the GUI thread.
    class VideoCamera {
    public:
        virtual ~VideoCamera() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    virtual ~MediaEngine() = default;

    virtual bool hasVideoInput() = 0;
    virtual bool hasAudioOutput() = 0;
    // One picture from the default camera. `done` runs once on the GUI thread with the
    // picture or an error text (empty text: no camera); the capture's objects are
    // children of `owner` and go with it.
    virtual void captureStill(QObject* owner, std::function<void(const QImage&, const QString&)> done) = 0;
    virtual QList<VideoInput> videoInputs() = 0;
    // Camera `id` in the format nearest `size`, at most one frame per `minSeconds`
    // (earlier ones are dropped), converted from what the camera gives (NV12, YUYV,
    // MJPEG or anything Qt can turn into a picture).
    virtual std::unique_ptr<VideoCamera> videoCamera(const QString& id, QSize size, double minSeconds,
                                                     std::function<void(const BiPlanarFrame&)> onFrame,
                                                     std::function<void(const QString& error)> onError) = 0;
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
