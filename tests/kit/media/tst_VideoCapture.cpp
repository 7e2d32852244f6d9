/*
 * Checks how camera frames reach a delegate on a serial queue: paced by a minimum gap, and dropped
 * while an earlier frame is still being handled. The first test feeds the output by hand with
 * made-up times; the second runs a whole session from a test camera on the virtual clock. Each
 * flush waits for the queue, so the counts are settled before they are read.
 */
#include "kit/core/Clock.h"
#include "kit/core/SerialQueue.h"
#include "kit/media/VideoCapture.h"
#include "support/TestRegistry.h"

#include <QSemaphore>
#include <QTest>

namespace {

// Counts frames; the first one can be held on the queue until the test lets it go.
struct Receiver : kit::CaptureVideoDataOutputSampleBufferDelegate {
    // Atomic because the queue's thread counts while the test's thread reads.
    std::atomic<int> frames{0};
    QSemaphore hold;
    // Set before the receiver is given to the output, so the queue never sees it change.
    bool holding = false;
    void captureOutputDidOutputSampleBuffer(kit::CaptureVideoDataOutput*, const kit::PixelBufferPtr&) override
    {
        if (holding && frames == 0)
            hold.acquire();
        ++frames;
    }
};

}  // namespace

class TestVideoCapture : public QObject {
    Q_OBJECT
private slots:
    // The test camera is process-wide and must not outlive its test.
    void cleanup() { kit::CaptureDevice::setTestSource(std::nullopt); }

    void theOutputPacesAndDropsLateFrames()
    {
        kit::SerialQueue queue;
        Receiver receiver;
        kit::CaptureVideoDataOutput output;
        output.setMinFrameDuration(1.0 / 15);
        output.setSampleBufferDelegate(&receiver, &queue);
        const auto frame = kit::TestCameraSource().frame(0);
        output.deliver(frame, 10.0);
        // Only 0.03 seconds after the last frame, less than the gap of about 0.067.
        output.deliver(frame, 10.03);  // too soon
        queue.flush();
        // Exactly one gap after the first frame, so it must pass despite rounding.
        output.deliver(frame, 10.0 + 1.0 / 15);
        queue.flush();
        QCOMPARE(receiver.frames.load(), 2);

        // While a frame is still being handled, the next one is dropped.
        Receiver slow;
        slow.holding = true;
        output.setSampleBufferDelegate(&slow, &queue);
        output.deliver(frame, 11.0);
        // A full second later, so pacing allows it; it is dropped only because the first frame is
        // still held.
        output.deliver(frame, 12.0);
        // Must come before the flush, which would otherwise wait forever on the held frame.
        slow.hold.release();
        queue.flush();
        output.deliver(frame, 13.0);
        queue.flush();
        QCOMPARE(slow.frames.load(), 2);
    }

    void theTestSourceRunsOnTheClock()
    {
        kit::VirtualClock clock;
        kit::TestCameraSource source;
        source.position = kit::CaptureDevice::PositionUnspecified;
        kit::CaptureDevice::setTestSource(source);
        const auto devices = kit::CaptureDevice::videoDevices();
        QCOMPARE(devices.size(), 1);
        QString reason;
        auto input = kit::CaptureDeviceInput::deviceInputWithDevice(devices.first(), &reason);
        QVERIFY(input);
        QVERIFY(!kit::CaptureDeviceInput::deviceInputWithDevice(std::nullopt, &reason));
        QVERIFY(!reason.isEmpty());

        kit::SerialQueue queue;
        Receiver receiver;
        auto output = std::make_shared<kit::CaptureVideoDataOutput>();
        output->setMinFrameDuration(1.0 / 15);
        output->setSampleBufferDelegate(&receiver, &queue);
        kit::CaptureSession session;
        session.addInput(input);
        session.addOutput(output);
        // Declared after the session it uses, so it is destroyed first.
        kit::CaptureVideoPreviewView preview(&session, QRectF(0, 0, 80, 142));
        session.startRunning();
        for (int i = 0; i < 15; ++i) {
            clock.advance(1.0 / 15);
            // Flushed at each step, or a frame could be dropped as late and the count would fall
            // below 15.
            queue.flush();
        }
        QCOMPARE(receiver.frames.load(), 15);
        const kit::PixelBufferPtr last = session.latestFrame();
        QVERIFY(last);
        QCOMPARE(QSize(last->width(), last->height()), QSize(352, 288));
        // Plane addresses are valid only between lock and unlock, and this buffer has two planes.
        QVERIFY(last->lockBaseAddress());
        QVERIFY(last->baseAddressOfPlane(0) && last->baseAddressOfPlane(1));
        QVERIFY(!last->baseAddressOfPlane(2));
        last->unlockBaseAddress();
        QVERIFY(!last->baseAddressOfPlane(0));  // unlocked again
        QCOMPARE(kit::imageOfPixelBuffer(last).size(), QSize(352, 288));

        session.stopRunning();
        clock.advance(1);
        queue.flush();
        QCOMPARE(receiver.frames.load(), 15);
    }
};

KT_TEST(TestVideoCapture)
#include "tst_VideoCapture.moc"
