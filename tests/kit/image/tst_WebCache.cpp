/*
 * Checks how WebCache puts loaded pictures into image views and buttons. A call shows the
 * placeholder, or keeps the picture already there when the address is unchanged, and swaps in the
 * loaded picture when it arrives. Loads go through the process-wide shared image cache, which
 * init() points at a temporary folder and cleanup() empties, so that no slot finds another's
 * pictures. Each picture has a single colour, so one pixel tells which of them is showing.
 */
#include "ImageReplies.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using kt::test::Reply;
using kt::test::StandinServer;

namespace {

// Gray is a colour that no reply in these slots uses, so it cannot be mistaken for a loaded
// picture.
kit::Image placeholder()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return kit::Image(image);
}

// A null image gives an invalid colour, which equals none of the expected ones.
QColor shownColor(const kit::Image& image)
{
    return image.isNull() ? QColor() : image.pixels().pixelColor(0, 0);
}

}  // namespace

class TestWebCache : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    StandinServer* m_server = nullptr;

private slots:
    void init()
    {
        kit::ImageCache::sharedImageCache().setDirectory(m_dir.path() + "/images");
        m_server = new StandinServer;
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        // Memory and disk are emptied separately, because clearing the disk leaves pictures in
        // memory.
        kit::ImageCache::sharedImageCache().clearMemory();
        kit::ImageCache::sharedImageCache().clearDisk();
        delete m_server;
    }

    void placeholderStaysOnFailureAndSpinnerGoes()
    {
        m_server->on("/missing.jpg", Reply::withStatus(404));
        kit::ImageView view(QRectF(0, 0, 80, 80));
        kit::WebCache::setShowActivityIndicatorView(&view, true);
        QString error;
        kit::WebCache::setImageWithURL(&view, m_server->url("/missing.jpg"), placeholder(), 0,
                                       [&](const kit::Image& image, const QString& e, const QUrl&) {
                                           QVERIFY(image.isNull());
                                           error = e;
                                       });
        // No turn has run yet: the placeholder is set inside the call, and the spinner below is
        // already turning.
        QCOMPARE(shownColor(view.image()), QColor(Qt::gray));
        // The spinner may be deleted once the load ends: watch it through a guarded pointer.
        QPointer<kit::ActivityIndicator> spinner = view.findChild<kit::ActivityIndicator*>();
        QVERIFY(spinner && spinner->isAnimating());
        QTRY_VERIFY(!error.isEmpty());
        QCOMPARE(shownColor(view.image()), QColor(Qt::gray));
        // Either end is accepted: the spinner deleted, or still there but stopped.
        QVERIFY(!spinner || !spinner->isAnimating());
    }

    void reusedCellShowsOnlyItsNewRow()
    {
        m_server->on("/row1.jpg", Reply::hold(pngReply(Qt::red)));
        m_server->on("/row2.jpg", pngReply(Qt::blue));
        kit::ImageView cellImage(QRectF(0, 0, 80, 80));
        kit::WebCache::setImageWithURL(&cellImage, m_server->url("/row1.jpg"), placeholder());
        m_server->waitForRequest("/row1.jpg");
        bool second = false;
        kit::WebCache::setImageWithURL(
            &cellImage, m_server->url("/row2.jpg"), placeholder(), 0,
            [&](const kit::Image&, const QString&, const QUrl&) { second = true; });
        QTRY_VERIFY(second);
        QCOMPARE(shownColor(cellImage.image()), QColor(Qt::blue));
        m_server->release("/row1.jpg");
        // The picture of the old row is still stored although its view has moved on. A disk count
        // of 2 therefore shows that the late answer has been handled, and only then does the
        // colour check below mean anything.
        QTRY_VERIFY(kit::ImageCache::sharedImageCache().getDiskCount() == 2);
        QCOMPARE(shownColor(cellImage.image()), QColor(Qt::blue));
    }

    void evictedPictureComesBackUnderTheShownOne()
    {
        m_server->on("/row.png", Reply::text(pngOf(Qt::red, QSize(320, 160)), 200, "image/png"));
        m_server->on("/other.png", Reply::hold(pngReply(Qt::blue)));
        kit::ImageView view(QRectF(0, 0, 32, 16));
        bool done = false;
        kit::WebCache::setImageWithURL(&view, m_server->url("/row.png"), placeholder(), 0,
                                       [&](const kit::Image&, const QString&, const QUrl&) { done = true; });
        QTRY_VERIFY(done);
        // Decoded for the view's pixels, sized in points as the file.
        QCOMPARE(view.image().pixels().size(), QSize(32, 16) * view.devicePixelRatioF());
        QCOMPARE(view.image().size(), QSizeF(320, 160));

        // Set again after the memory let it go: the picture stays while the disk copy decodes.
        kit::ImageCache::sharedImageCache().clearMemory();
        // Reset, or the wait below would pass on the first load's result.
        done = false;
        kit::WebCache::setImageWithURL(&view, m_server->url("/row.png"), placeholder(), 0,
                                       [&](const kit::Image&, const QString&, const QUrl&) { done = true; });
        // A placeholder was passed again, yet red stays, because the view already shows this
        // address.
        QCOMPARE(shownColor(view.image()), QColor(Qt::red));
        QTRY_VERIFY(done);
        QCOMPARE(shownColor(view.image()), QColor(Qt::red));
        // The second load was answered from disk, so the server saw one request.
        QCOMPARE(m_server->requests("/row.png").size(), 1);

        // Another address shows the placeholder until its picture comes.
        kit::WebCache::setImageWithURL(&view, m_server->url("/other.png"), placeholder());
        // The reply is held, so the placeholder is sure to be seen before blue arrives.
        QCOMPARE(shownColor(view.image()), QColor(Qt::gray));
        m_server->waitForRequest("/other.png");
        m_server->release("/other.png");
        QTRY_COMPARE(shownColor(view.image()), QColor(Qt::blue));
    }

    void buttonImageAndBackgroundLoadApart()
    {
        m_server->on("/photo.jpg", pngReply(Qt::green));
        m_server->on("/frame.jpg", pngReply(Qt::yellow));
        kit::Button button(QRectF(0, 0, 90, 90));
        int done = 0;
        auto count = [&](const kit::Image&, const QString&, const QUrl&) { ++done; };
        // Both loads belong to the same button. They have to be tracked apart, or starting the
        // background would cancel the photo as a reused cell does, and the two pictures could not
        // both arrive.
        kit::WebCache::setImageWithURL(&button, m_server->url("/photo.jpg"), kit::ControlStateNormal,
                                       placeholder(),
                                       kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies, count);
        kit::WebCache::setBackgroundImageWithURL(&button, m_server->url("/frame.jpg"),
                                                 kit::ControlStateNormal, {}, 0, count);
        QTRY_COMPARE(done, 2);
        QCOMPARE(shownColor(button.imageForState(kit::ControlStateNormal)), QColor(Qt::green));
        QCOMPARE(shownColor(button.backgroundImageForState(kit::ControlStateNormal)), QColor(Qt::yellow));
    }
};

KT_TEST(TestWebCache)
#include "tst_WebCache.moc"
