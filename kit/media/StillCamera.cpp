#include "kit/media/StillCamera.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/ui/ImagePicker.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>

namespace kit {

bool StillCamera::isAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

StillCamera::StillCamera(QObject* context, Done done) : QObject(context), m_done(std::move(done)) {}

void StillCamera::capture(QObject* context, Done done)
{
    // Owned by the context, so the camera goes with it and nothing calls back later.
    auto* camera = new StillCamera(context, std::move(done));
    onNextTurn(camera, [camera] { camera->start(); });
}

void StillCamera::start()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        finish({}, kNotAvailable);
        return;
    }
    auto* session = new QMediaCaptureSession(this);
    auto* camera = new QCamera(device, this);
    auto* capture = new QImageCapture(this);
    session->setCamera(camera);
    session->setImageCapture(capture);
    connect(camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        finish({}, text.isEmpty() ? kNotAvailable : text);
    });
    connect(capture, &QImageCapture::imageCaptured, this,
            [this](int, const QImage& image) { finish(image, image.isNull() ? kNotAvailable : QString()); });
    connect(capture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString& text) {
                finish({}, text.isEmpty() ? kNotAvailable : text);
            });
    // The picture is taken as soon as the camera can take one.
    connect(capture, &QImageCapture::readyForCaptureChanged, this, [capture](bool ready) {
        if (ready)
            capture->capture();
    });
    camera->start();
}

void StillCamera::finish(const QImage& image, const QString& error)
{
    if (m_finished)
        return;
    m_finished = true;
    if (!error.isEmpty())
        KT_LOG(QStringLiteral("still camera: ") + error);
    Done done = std::move(m_done);
    deleteLater();
    if (done)
        done(image, error);
}

void StillCamera::installPickerCameraSource()
{
    ImagePicker::setCameraAvailabilityProvider([] { return isAvailable(); });
}

void StillCamera::captureFor(ImagePicker* picker)
{
    QPointer<ImagePicker> target(picker);
    capture(picker, [target](const QImage& image, const QString& error) {
        if (!target)
            return;
        if (error.isEmpty())
            target->pickImage(image);
        else
            target->cancel();
    });
}

}  // namespace kit
