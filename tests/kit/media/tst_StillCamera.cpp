/*
 * Checks how taking a still picture fails on a machine without a camera, directly and through the
 * image picker. Failure is reported on a later event loop turn, and only while the context object
 * lives. The picker hears the same failure as a cancel.
 */
#include "kit/media/StillCamera.h"
#include "kit/ui/ImagePicker.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QTest>

namespace {

struct PickerDelegate : kit::ImagePickerControllerDelegate {
    int picked = 0;
    int cancelled = 0;
    void imagePickerController(kit::ImagePicker*, const QVariantMap&) override { ++picked; }
    void imagePickerControllerDidCancel(kit::ImagePicker*) override { ++cancelled; }
};

}  // namespace

// Machines that run the tests have no camera: what runs is the path of a phone without one.
class TestStillCamera : public QObject {
    Q_OBJECT
private slots:
    // A skip in init() also skips the test function it precedes, so no test here touches a real
    // camera.
    void init()
    {
        if (kit::StillCamera::isAvailable())
            QSKIP("this machine has a camera");
    }
    // The provider is static, so it is removed after each test, including one that failed halfway.
    void cleanup() { kit::ImagePicker::setCameraAvailabilityProvider(nullptr); }

    void captureWithoutACameraFailsOnALaterTurn()
    {
        QObject context;
        int calls = 0;
        // Starts as a valid image, so a null one afterwards must have come from the callback.
        QImage got(1, 1, QImage::Format_RGB32);
        QString error;
        kit::StillCamera::capture(&context, [&](const QImage& image, const QString& text) {
            ++calls;
            got = image;
            error = text;
        });
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QVERIFY(got.isNull());
        QCOMPARE(error, kit::StillCamera::kNotAvailable);
        // Once the camera is gone nothing can call again.
        QTRY_VERIFY(context.findChildren<kit::StillCamera*>().isEmpty());
        QCOMPARE(calls, 1);
    }

    void aGoneContextHearsNothing()
    {
        int calls = 0;
        {
            // The context dies before the posted turn runs, while the counter outlives it and can
            // still catch a late call.
            QObject context;
            kit::StillCamera::capture(&context, [&](const QImage&, const QString&) { ++calls; });
        }
        kt::test::runPostedTurns();
        QCOMPARE(calls, 0);
    }

    void thePickerFollowsTheCamera()
    {
        // Starts from a provider that says yes, so the later no proves it was replaced.
        kit::ImagePicker::setCameraAvailabilityProvider([] { return true; });
        QVERIFY(kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera));
        kit::StillCamera::installPickerCameraSource();
        QVERIFY(!kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera));
    }

    void aPickerWithoutACameraIsCancelled()
    {
        kit::ImagePicker picker;
        PickerDelegate delegate;
        picker.setDelegate(&delegate);
        kit::StillCamera::captureFor(&picker);
        QTRY_COMPARE(delegate.cancelled, 1);
        QCOMPARE(delegate.picked, 0);
    }
};

KT_TEST(TestStillCamera)
#include "tst_StillCamera.moc"
