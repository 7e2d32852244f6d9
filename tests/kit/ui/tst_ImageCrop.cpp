/*
 * Follows a photo from the picker through the crop step and back to the delegate. The tests pass a
 * photo to pickImage, scroll and zoom it behind a fixed square frame, then check the crop
 * rectangle and the image handed over. At zoom 1 the photo's shorter side just fills the frame,
 * and all expected numbers derive from that. The main screen is shared, so its size is set before
 * each test and reset afterwards.
 */
#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageCropController.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Screen.h"
#include "PickerTestUtil.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QWheelEvent>

namespace {

// 400 × 200 pixels, each pixel's colour telling where it came from.
QImage coordinatePhoto()
{
    QImage image(400, 200, QImage::Format_RGB32);
    // x can exceed a byte, so red holds its remainder and blue the number of whole 256s; y stays
    // below 200 and fits green. Pixel (299, 149) is stored as red 43, green 149, blue 1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y, x / 256));
    return image;
}

// Undoes that coding: 1 × 256 + 43 = 299. It holds only for pixels copied exactly, since any
// blending would give a false position.
QPoint sourceOf(const QImage& cut, int x, int y)
{
    const QRgb rgb = cut.pixel(x, y);
    return QPoint(qBlue(rgb) * 256 + qRed(rgb), qGreen(rgb));
}

}  // namespace

class TestImageCrop : public QObject {
    Q_OBJECT
private slots:
    void init() { kit::Screen::mainScreen().setSize(kit::Screen::kSize40); }
    void cleanup()
    {
        // Lets work the test left in the event queue run while the screen still has its test size.
        QCoreApplication::processEvents();
        kit::Screen::mainScreen().reset();
    }

    // Points per source pixel are the frame width over the shorter side, times the zoom. In the
    // first row that is 320 / 20 = 16, so an offset of 160 starts at pixel 10 and the frame spans
    // 20 pixels.
    void squareCutForOffsetAndZoom_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QRect>("cut");
        // The frame is 320 points wide throughout.
        QTest::newRow("landscape, centred")
            << QSize(40, 20) << 1.0 << QPointF(160, 0) << QRect(10, 0, 20, 20);
        QTest::newRow("landscape, left edge") << QSize(40, 20) << 1.0 << QPointF(0, 0) << QRect(0, 0, 20, 20);
        // Here a pixel is 32 points: 480 / 32 = 15, 160 / 32 = 5 and 320 / 32 = 10.
        QTest::newRow("zoom 2") << QSize(40, 20) << 2.0 << QPointF(480, 160) << QRect(15, 5, 10, 10);
        QTest::newRow("portrait, lower part")
            << QSize(300, 600) << 1.0 << QPointF(0, 160) << QRect(0, 150, 300, 300);
        // The square is moved back to the last place where it fits, 40 - 20 = 20, and keeps its
        // size.
        QTest::newRow("past the right edge")
            << QSize(40, 20) << 1.0 << QPointF(10000, 0) << QRect(20, 0, 20, 20);
        QTest::newRow("before the top") << QSize(40, 20) << 2.0 << QPointF(-50, -50) << QRect(0, 0, 10, 10);
        // Zooms below 1 count as 1; at 0.5 the frame would span 40 pixels of a picture only 20
        // high.
        QTest::newRow("zoomed out past the fill")
            << QSize(40, 20) << 0.5 << QPointF(0, 0) << QRect(0, 0, 20, 20);
        QTest::newRow("big photo, zoom 4")
            << QSize(4000, 3000) << 4.0 << QPointF(640, 320) << QRect(1500, 750, 750, 750);
        // There is no shorter side to divide by, and the expected cut is an empty rectangle.
        QTest::newRow("empty source") << QSize(0, 0) << 1.0 << QPointF(0, 0) << QRect();
    }
    void squareCutForOffsetAndZoom()
    {
        QFETCH(QSize, source);
        QFETCH(double, zoom);
        QFETCH(QPointF, origin);
        QFETCH(QRect, cut);
        QCOMPARE(kit::ImageCropController::cropRect(source, 320, zoom, origin), cut);
    }

    void editingHandsBackTheFramedSquare()
    {
        kit::VirtualClock clock;
        kit::ImagePicker picker;
        Picked delegate;
        picker.setDelegate(&delegate);
        picker.setAllowsEditing(true);
        const QImage photo = coordinatePhoto();
        // With editing on, this only opens the crop step. The delegate hears nothing until a
        // choice is made.
        picker.pickImage(photo);
        QVERIFY(delegate.picked.isEmpty());
        kit::ImageCropController* crop = picker.cropController();
        QVERIFY(crop);
        QCOMPARE(crop->view()->parentWidget(), picker.view());
        QCOMPARE(crop->cropFrame(), QRectF(0, 124, 320, 320));
        // At first the frame holds the centre square.
        QCOMPARE(crop->currentCropRect(), QRect(100, 0, 200, 200));

        // Dragged left by 80 points (50 pixels at this scale), then zoomed in twice about the
        // frame's centre: a 100-pixel square around the same centre.
        kit::ScrollView* scroll = crop->scrollView();
        scroll->setContentOffset(scroll->contentOffset() + QPointF(80, 0));
        QCOMPARE(crop->currentCropRect(), QRect(150, 0, 200, 200));
        scroll->setZoomScale(2.0);
        // The centre stays at pixel (250, 100), so half of the new 100-pixel side is taken off
        // each way: (200, 50).
        QCOMPARE(crop->currentCropRect(), QRect(200, 50, 100, 100));

        // Sent through the button, so its connection to the crop step is tested as well.
        crop->chooseButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(delegate.picked.size(), 1);
        const QVariantMap info = delegate.picked.first();
        QCOMPARE(info.value(kit::UIImagePickerControllerOriginalImage).value<QImage>(), photo);
        const QImage edited = info.value(kit::UIImagePickerControllerEditedImage).value<QImage>();
        QCOMPARE(edited.size(), QSize(100, 100));
        // Both far corners lead back to their exact source pixels, so the edited image is a plain
        // cut without resampling.
        QCOMPARE(sourceOf(edited, 0, 0), QPoint(200, 50));
        QCOMPARE(sourceOf(edited, 99, 99), QPoint(299, 149));
        // The picker has let go of the crop step by now, so crop must not be used from here on.
        QVERIFY(!picker.cropController());
    }

    void zoomStaysWithinItsLimits()
    {
        kit::ImagePicker picker;
        picker.setAllowsEditing(true);
        picker.pickImage(coordinatePhoto());
        kit::ImageCropController* crop = picker.cropController();
        kit::ScrollView* scroll = crop->scrollView();
        // One wheel notch with Control held, placed at the centre of the frame.
        QWheelEvent in(QPointF(160, 284), QPointF(160, 284), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll, &in);
        QCOMPARE(scroll->zoomScale(), 1.25);
        scroll->setZoomScale(10);
        QCOMPARE(scroll->zoomScale(), kit::ImageCropController::kMaximumZoomScale);
        // 200 / 50 = 4, so the upper limit is a fourfold zoom.
        QCOMPARE(crop->currentCropRect().size(), QSize(50, 50));
        scroll->setZoomScale(0.2);
        // Anything smaller would leave part of the frame without picture.
        QCOMPARE(scroll->zoomScale(), 1.0);
        QCOMPARE(crop->currentCropRect().size(), QSize(200, 200));
    }

    void cancellingTheCropGoesBackToChoosing()
    {
        kit::ImagePicker picker;
        Picked delegate;
        picker.setDelegate(&delegate);
        picker.setAllowsEditing(true);
        picker.pickImage(coordinatePhoto());
        // A QPointer becomes null when its object is destroyed, so it can show below that the
        // controller is gone once events have run.
        QPointer<kit::ImageCropController> crop = picker.cropController();
        QVERIFY(crop);
        crop->cancelButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(delegate.picked.isEmpty());
        // Leaving the crop step is not reported as leaving the picker.
        QCOMPARE(delegate.cancelled, 0);
        QVERIFY(!picker.cropController());
        QCoreApplication::processEvents();
        QVERIFY(!crop);
        QVERIFY(picker.view()->findChild<kit::Control*>("choosePhoto"));

        // Choosing again opens a new crop step.
        picker.pickImage(coordinatePhoto());
        QVERIFY(picker.cropController());
        picker.cropController()->choose();
        QCOMPARE(delegate.picked.size(), 1);
    }

    void withoutEditingThePhotoGoesStraightBack()
    {
        kit::ImagePicker picker;
        Picked delegate;
        picker.setDelegate(&delegate);
        picker.pickImage(coordinatePhoto());
        QVERIFY(!picker.cropController());
        QCOMPARE(delegate.picked.size(), 1);
        // The key is left out entirely, so a delegate can tell from its presence whether the photo
        // was edited.
        QVERIFY(!delegate.picked.first().contains(kit::UIImagePickerControllerEditedImage));
    }
};

KT_TEST(TestImageCrop)
#include "tst_ImageCrop.moc"
