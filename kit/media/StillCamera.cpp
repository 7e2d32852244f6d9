/*
 * Takes each picture with a short-lived object that is a child of the caller's context. A later
 * turn starts it, the media engine delivers an image or an error, and finish() passes that on once
 * and schedules the object's deletion.
 */
#include "kit/media/StillCamera.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/media/MediaEngine.h"
#include "kit/ui/ImagePicker.h"

#include <QPointer>

namespace kit {

bool StillCamera::isAvailable()
{
    MediaEngine* engine = MediaEngine::shared();
    return engine && engine->hasVideoInput();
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
    MediaEngine* engine = MediaEngine::shared();
    if (!engine) {
        finish({}, kNotAvailable);
        return;
    }
    engine->captureStill(this, [this](const QImage& image, const QString& error) {
        // A null image always becomes a non-empty error, because captureFor() tells success from
        // failure by the error text alone.
        if (image.isNull())
            finish({}, error.isEmpty() ? kNotAvailable : error);
        else
            finish(image, QString());
    });
}

void StillCamera::finish(const QImage& image, const QString& error)
{
    if (m_finished)
        return;
    m_finished = true;
    if (!error.isEmpty())
        KT_WARN(QStringLiteral("still camera: ") + error);
    // Moved to a local so the call does not depend on m_done, should the callback delete the
    // context and this object with it.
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
    // The guarded pointer turns null if the picker is destroyed before the result arrives.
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
