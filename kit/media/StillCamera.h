#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

// The still camera behind the image picker's camera source: one picture at a time through
// Qt Multimedia (QCamera + QImageCapture). Most desktops and every CI machine have no
// camera; then the camera reports itself unavailable and a capture fails at once with
// kNotAvailable, so callers take the same path as a phone without a camera.
namespace kit {

class ImagePicker;

class StillCamera : public QObject {
    Q_OBJECT
public:
    static inline const QString kNotAvailable = QStringLiteral("not available");

    using Done = std::function<void(const QImage& image, const QString& error)>;

    // Whether this machine has a video input.
    static bool isAvailable();

    // Takes one picture; `done` runs once, on the GUI thread, on a later turn (never inside
    // the call), with the picture or with an error text. Skipped when `context` is gone.
    static void capture(QObject* context, Done done);

    // Makes the picker's camera source follow this machine's camera.
    static void installPickerCameraSource();

    // Takes one picture for a picker opened on its camera source: the picture reaches the
    // picker as the user's pick; a camera that fails cancels the picker.
    static void captureFor(ImagePicker* picker);

private:
    explicit StillCamera(QObject* context, Done done);
    void start();
    void finish(const QImage& image, const QString& error);

    Done m_done;
    bool m_finished = false;
};

}  // namespace kit
