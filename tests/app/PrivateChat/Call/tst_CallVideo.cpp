/*
 * Tests the video side of the call screen with a scripted camera, an in-process call manager and a
 * virtual clock. Frames come as run() moves the clock; while the call is connected, the screen
 * copies them into planar form, turns them by 90 degrees and hands them to the call manager. The
 * tests follow bytes and counts along that path and also cover the layout, a camera error, the tap
 * that hides the controls and a voice call. The helpers change() and run() need the session and
 * screen that open() creates.
 */
#include "PrivateChat/SubClass/Call/CallViewController.h"
#include "kit/core/Clock.h"
#include "kit/core/UserDefaults.h"
#include "kit/messaging/CallVideoView.h"
#include "kit/messaging/InProcessCallManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

namespace {

// Seconds between two frames at 15 per second. The capture output must use the same value, or a
// step of run() would no longer stand for one frame.
constexpr double kFrame = 1.0 / 15;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The planar copy of a bi-planar frame, written out plainly.
QByteArray planarOf(const kit::PixelBufferPtr& frame)
{
    frame->lockBaseAddress();
    const int w = frame->width(), h = frame->height();
    QByteArray luma, cb, cr;
    // Rows are stepped by bytesPerRowOfPlane() and not by the width, since they can carry padding,
    // 6 bytes in framesGoOutOnlyWhileConnected(). Stepping by the width would mix that padding
    // into the copy.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            luma.append(char(frame->baseAddressOfPlane(0)[y * frame->bytesPerRowOfPlane(0) + x]));
    // Plane 1 holds Cb and Cr in turn at half the size both ways, so sample x lies at bytes 2 * x
    // and 2 * x + 1. An 8 x 4 frame gives 32 + 8 + 8 = 48 bytes. Width and height are taken to be
    // even.
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            cb.append(char(frame->baseAddressOfPlane(1)[y * frame->bytesPerRowOfPlane(1) + 2 * x]));
            cr.append(char(frame->baseAddressOfPlane(1)[y * frame->bytesPerRowOfPlane(1) + 2 * x + 1]));
        }
    frame->unlockBaseAddress();
    return luma + cb + cr;
}

// The output gets its full size beforehand, because YUV420spRotate90 writes through a bare
// pointer. Turning reorders the bytes without changing their number. w and h are those of the
// frame before the turn.
QByteArray rotated(const QByteArray& planar, int w, int h)
{
    QByteArray out(planar.size(), char(0));
    YUV420spRotate90(reinterpret_cast<uchar*>(out.data()), reinterpret_cast<const uchar*>(planar.constData()),
                     unsigned(w), unsigned(h));
    return out;
}

}  // namespace

class TestCallVideo : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<kit::Window> window;
    kit::ViewController* root = nullptr;
    kit::CallSessionPtr session;
    // Becomes null by itself when the controller is deleted, which can happen once a call has
    // ended.
    QPointer<CallViewController> screen;
    kit::TestCameraSource source;

    kit::InProcessCallManager& calls()
    {
        return static_cast<kit::InProcessCallManager&>(*kit::Messaging::sharedInstance().callManager());
    }
    // Repeats so that work queued in one round is handled in the next. The clock is advanced by 0,
    // so settling uses up no frame interval.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            clock->advance(0);
        }
    }
    // The camera source is set before the controller is made, as the capture starts while the
    // screen opens. Tests that need other camera settings or the info panel therefore prepare them
    // before calling this.
    void open()
    {
        kit::CaptureDevice::setTestSource(source);
        session = calls().incomingCall(QStringLiteral("kt_bob"), kit::CallSessionType::Video);
        screen = new CallViewController(session, false);
        root->presentViewController(screen, false);
        settle();
    }
    void change(kit::CallSessionStatus status)
    {
        calls().changeStatus(session, status, kit::CallStatusChangedReason::Null);
        settle();
    }
    // Runs the camera for `frames` frames, each handled before the next comes.
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            clock->advance(kFrame);
            // The output discards late frames, so without the flush some could be lost and the
            // exact counts below would not hold.
            screen->flushCaptureQueue();
        }
    }

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
        kit::Messaging::sharedInstance().reset();
        source = kit::TestCameraSource();
        window = std::make_unique<kit::Window>();
        root = new kit::ViewController;
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // Alerts go first, as aCameraThatFails() leaves one open. The window is destroyed before
    // settle() so that events queued by its end are still handled, and the clock must outlive that
    // call because settle() uses it.
    void cleanup()
    {
        for (auto* alert : kit::SystemAlert::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        window.reset();
        settle();
        kit::CaptureDevice::setTestSource(std::nullopt);
        kit::Messaging::sharedInstance().reset();
        clock.reset();
        app.reset();
    }

    // In the 4 x 2 frame a chroma plane is one row of two, which turns into a column of two and
    // keeps its byte order. The 4 x 4 frame therefore tests the chroma, with uniform luma so that
    // a mismatch points there.
    void rotation_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("luma");
        QTest::addColumn<QByteArray>("expected");
        // Rows a b c d / e f g h turn into e a / f b / g c / h d; the chroma planes follow.
        QTest::newRow("4 x 2") << 4 << 2
                               << QByteArray(
                                      "abcdefgh"
                                      "ij"
                                      "kl")
                               << QByteArray(
                                      "eafbgchd"
                                      "ij"
                                      "kl");
        // Cb rows 1 2 / 3 4 and Cr rows 5 6 / 7 8 of a 4 x 4 frame.
        QTest::newRow("4 x 4, chroma") << 4 << 4 << (QByteArray(16, 'y') + bytes({1, 2, 3, 4, 5, 6, 7, 8}))
                                       << (QByteArray(16, 'y') + bytes({3, 1, 4, 2, 7, 5, 8, 6}));
    }
    void rotation()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QByteArray, luma);
        QFETCH(QByteArray, expected);
        QCOMPARE(rotated(luma, width, height), expected);
    }

    void theLayout()
    {
        kit::UserDefaults::standard().set(true, kShowCallInfoKey);
        open();
        QVERIFY(screen->openGLView());
        QCOMPARE(screen->openGLView()->frame(), QRectF(0, 0, 320, 568));
        QCOMPARE(screen->openGLView()->sessionPreset(), kit::CaptureSessionPreset352x288);
        QCOMPARE(session->displayView.data(), static_cast<QWidget*>(screen->openGLView()));
        // 80 wide with 10 left at the right edge, and in the screen's proportions: 80 * 568 / 320
        // = 142 high.
        QCOMPARE(screen->smallView()->frame(), QRectF(320 - 90, 40, 80, 80 * 568 / 320.0));
        QCOMPARE(screen->propertyView()->frame(), QRectF(10, 568 - 180 - 90, 300, 90));
        QVERIFY(screen->captureSession()->isRunning());
        QCOMPARE(screen->captureSession()->inputs().size(), 1);
        const auto output = screen->captureSession()->outputs().value(0);
        QVERIFY(output);
        QCOMPARE(output->minFrameDuration(), kFrame);
        QVERIFY(output->alwaysDiscardsLateVideoFrames());
        QCOMPARE(output->videoSettings(), screen->openGLView()->outputSettings());
        // The controls stay in front of the video.
        const auto children = screen->view()->children();
        // Siblings later in the child list are drawn above earlier ones, so a higher index means
        // in front.
        QVERIFY(children.indexOf(screen->topView()) > children.indexOf(screen->openGLView()));
        QVERIFY(children.indexOf(screen->actionView()) > children.indexOf(screen->openGLView()));
    }

    void framesGoOutOnlyWhileConnected()
    {
        source.width = 8;
        source.height = 4;
        source.rowPadding = 6;  // rows padded beyond their width
        open();
        run(5);
        QVERIFY(screen->captureSession()->latestFrame());  // the preview has them
        QCOMPARE(calls().previewFrames(), 0);

        change(kit::CallSessionStatus::Connected);
        run(3);
        QCOMPARE(calls().previewFrames(), 3);
        const kit::PixelBufferPtr last = screen->captureSession()->latestFrame();
        const QByteArray planar = planarOf(last);
        // The copy kept by the screen is not turned yet; the bytes sent are. The size sent with
        // them stays that of the camera frame, 8 x 4.
        QCOMPARE(screen->previewFrames().imageDataBuffer(), planar);
        const auto sent = calls().lastPreviewFrame();
        QCOMPARE(sent.width, 8);
        QCOMPARE(sent.height, 4);
        QCOMPARE(sent.bytes, rotated(planar, 8, 4));

        // A frame of another size gets buffers of its own.
        source.width = 12;
        source.height = 6;
        kit::CaptureDevice::setTestSource(source);
        run(1);
        QCOMPARE(calls().lastPreviewFrame().width, 12);
        // 72 luma bytes and half as many for chroma make 108, against 48 for the 8 x 4 frames, so
        // the earlier buffers would be too small.
        QCOMPARE(calls().lastPreviewFrame().bytes.size(), 12 * 6 * 3 / 2);
        QCOMPARE(screen->previewFrames().imageDataBuffer(),
                 planarOf(screen->captureSession()->latestFrame()));

        // Frames that cannot be locked are dropped; an intermediate status stops the rest.
        source.lockFails = true;
        kit::CaptureDevice::setTestSource(source);
        run(2);
        QCOMPARE(calls().previewFrames(), 4);
        source.lockFails = false;
        kit::CaptureDevice::setTestSource(source);
        change(kit::CallSessionStatus::Pausing);
        run(2);
        QCOMPARE(calls().previewFrames(), 4);

        // The end stops the capture.
        change(kit::CallSessionStatus::Connected);
        run(1);
        QCOMPARE(calls().previewFrames(), 5);
        calls().asyncEndCall(session->sessionId, kit::CallStatusChangedReason::Hangup);
        settle();
        // Moves the clock directly and not through run(), which would use the screen after the
        // call has ended. One second spans 15 frame intervals, yet the count stays at 5.
        clock->advance(1);
        QCoreApplication::processEvents();
        QCOMPARE(calls().previewFrames(), 5);
    }

    // The camera's own error text becomes the alert's message. The call can still be connected,
    // but with no input in the capture session no frames are sent.
    void aCameraThatFails()
    {
        source.inputError = QStringLiteral("摄像头正被其他应用使用");
        open();
        const auto alerts = kit::SystemAlert::visibleAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0]->title(), QString("error"));
        QCOMPARE(alerts[0]->message(), source.inputError);
        QCOMPARE(alerts[0]->buttonTitles(), QStringList{"ok"});
        QVERIFY(screen->captureSession()->inputs().isEmpty());
        change(kit::CallSessionStatus::Connected);
        run(3);
        QCOMPARE(calls().previewFrames(), 0);
    }

    void twoTapsRestoreTheControls()
    {
        kit::UserDefaults::standard().set(true, kShowCallInfoKey);
        open();
        QVERIFY(screen->tapRecognizer()->view() == screen->view());
        const QRectF panel = screen->propertyView()->frame();
        screen->viewTapAction();
        QVERIFY(screen->topView()->isHidden());
        QVERIFY(screen->actionView()->isHidden());
        // The panel drops to the lower edge of the screen while the controls are hidden: its top
        // goes from 298 to 478, a shift of 180.
        QCOMPARE(screen->propertyView()->frame(), panel.translated(0, 568 - 90 - panel.top()));
        screen->viewTapAction();
        QVERIFY(!screen->topView()->isHidden());
        QVERIFY(!screen->actionView()->isHidden());
        QCOMPARE(screen->propertyView()->frame(), panel);
    }

    // Does not use open(), which makes a video session. A working camera is set all the same, so
    // the missing video follows from the kind of call and not from the lack of a camera.
    void aVoiceCallHasNoVideo()
    {
        session = calls().incomingCall(QStringLiteral("kt_bob"), kit::CallSessionType::Audio);
        kit::CaptureDevice::setTestSource(source);
        screen = new CallViewController(session, true);
        root->presentViewController(screen, false);
        settle();
        QVERIFY(!screen->openGLView());
        QVERIFY(!screen->captureSession());
        QVERIFY(!screen->propertyView());
        QVERIFY(!session->displayView);
    }
};

KT_TEST(TestCallVideo)
#include "tst_CallVideo.moc"
