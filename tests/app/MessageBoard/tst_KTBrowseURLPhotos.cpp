/*
 * Exercises the full-screen photo viewer: page layout and zoom limits, taps, flicks and failed
 * loads. The layout tests read a viewer that is in no window, since handing it the photo list is
 * enough to build its pages. The gesture and loading tests put a window with a navigation stack in
 * place, push the viewer and then move a virtual clock by hand. Clock, screen size, image cache
 * and reachability are set up before a test and put back after it, because the tests share them.
 */
#include "Common/KTAlertView.h"
#include "MessageBoard/KTBrowseImage.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "kit/core/Clock.h"
#include "kit/image/ImageCache.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/StandinServer.h"
#include "support/TestRegistry.h"
#include "tests/kit/ui/ScrollTestUtil.h"

#include <QJsonObject>
#include <QTest>
#include <memory>

using kt::test::Reply;

namespace {

// An undefined width or height leaves its key out of the record, while a JSON null is written as
// null. That keeps "no width" and "null width" two different inputs.
QJsonObject attachment(const QJsonValue& width, const QJsonValue& height, const QString& path = "/p.jpg")
{
    QJsonObject photo{{"filepath", "http://127.0.0.1:1" + path}};
    if (!width.isUndefined())
        photo.insert("width", width);
    if (!height.isUndefined())
        photo.insert("height", height);
    return photo;
}

}  // namespace

class TestKTBrowseURLPhotos : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> m_app;
    // Time stands still until advance() is called, so a test decides when an animation or the wait
    // for a second tap is over.
    std::unique_ptr<kit::VirtualClock> m_clock;
    std::unique_ptr<kt::test::StandinServer> m_server;

    // A viewer pushed on a navigation stack in a window, as the board opens it.
    struct Shown {
        kit::Window window;
        kit::ViewController* root = new kit::ViewController;
        kit::NavigationController* nav = new kit::NavigationController(root);
        QPointer<KTBrowseURLPhotos> viewer;
    };
    // Kept apart from push() so that a test can have the window up before it builds the viewer, as
    // the offline test does.
    std::unique_ptr<Shown> stage()
    {
        auto shown = std::make_unique<Shown>();
        shown->window.setRootViewController(shown->nav);
        shown->window.makeKeyAndVisible();
        return shown;
    }
    void push(Shown& shown, KTBrowseURLPhotos* viewer)
    {
        // Held in a QPointer, which turns null when the viewer is deleted; the single-tap test
        // reads that.
        shown.viewer = viewer;
        shown.nav->pushViewController(viewer, false);
        m_clock->advance(1);
    }
    std::unique_ptr<Shown> show(KTBrowseURLPhotos* viewer)
    {
        auto shown = stage();
        push(*shown, viewer);
        return shown;
    }

private slots:
    void init()
    {
        m_app = std::make_unique<kt::test::AppFixture>();
        m_clock = std::make_unique<kit::VirtualClock>();
        m_server = std::make_unique<kt::test::StandinServer>();
        QVERIFY(m_server->listen());
        // The cache directory lies in the fixture's home, so m_app has to exist before this line.
        kit::ImageCache::sharedImageCache().setDirectory(m_app->home() + "/images");
        // This size is 375 x 667 points, the base of the frames and offsets expected below.
        kit::Screen::mainScreen().setSize(kit::Screen::kSize47);
        // Online is the starting state; the offline test switches it to false itself.
        kit::Reachability::shared().setFake(true);
    }
    void cleanup()
    {
        // Popped viewers go on the next turn; none may answer a later test's loads.
        QCoreApplication::processEvents();
        kit::Reachability::shared().clearFake();
        kit::Screen::mainScreen().reset();
        kit::ImageCache::sharedImageCache().clearMemory();
        m_server.reset();
        m_clock.reset();
        m_app.reset();
    }

    // The rows fix two results. The zoom limit follows the pixel width: 1.0 up to 375, 1.2 for 600
    // and 750, 2.0 for 1500. The image height is the photo's height scaled to a width of 375, but
    // not less than the screen's 667: 600 x 400 would scale to 250 and so stays at 667.
    void attachmentSizingAndZoomLimits_data()
    {
        QTest::addColumn<QJsonValue>("width");
        QTest::addColumn<QJsonValue>("height");
        QTest::addColumn<double>("maxZoom");
        QTest::addColumn<double>("imageHeight");
        QTest::addColumn<double>("contentHeight");  // 0: the page's content size is left alone
        const QJsonValue none = QJsonValue(QJsonValue::Undefined);
        QTest::newRow("300 px: no zoom") << QJsonValue(300) << QJsonValue(200) << 1.0 << 667.0 << 0.0;
        QTest::newRow("375 px: no zoom") << QJsonValue(375) << QJsonValue(200) << 1.0 << 667.0 << 0.0;
        QTest::newRow("600 px") << QJsonValue(600) << QJsonValue(400) << 1.2 << 667.0 << 0.0;
        QTest::newRow("750 px") << QJsonValue(750) << QJsonValue(400) << 1.2 << 667.0 << 0.0;
        QTest::newRow("1500 px") << QJsonValue(1500) << QJsonValue(1000) << 2.0 << 667.0 << 0.0;
        // 4000 * 375 / 750 = 2000, which is taller than the screen, so the page also gets a
        // content size to scroll over.
        QTest::newRow("tall") << QJsonValue(750) << QJsonValue(4000) << 1.2 << 2000.0 << 2000.0;
        // Numbers sent as text count as numbers, decimals included: 2000 * 375 / 600 = 1250.
        QTest::newRow("decimal texts")
            << QJsonValue("600") << QJsonValue("2000.0") << 1.2 << 1250.0 << 1250.0;
        // The zoom limit needs the width alone, so it stays 1.2 while the image height falls back
        // to the screen's.
        QTest::newRow("no height") << QJsonValue(600) << none << 1.2 << 667.0 << 0.0;
        // Without a usable width there is no scale, so the height of 4000 is ignored and zooming
        // is off. The zero, null, non-numeric, infinite and negative widths below end the same
        // way.
        QTest::newRow("no width") << none << QJsonValue(4000) << 1.0 << 667.0 << 0.0;
        QTest::newRow("zero width") << QJsonValue(0) << QJsonValue(4000) << 1.0 << 667.0 << 0.0;
        QTest::newRow("null width") << QJsonValue(QJsonValue::Null) << QJsonValue(4000) << 1.0 << 667.0
                                    << 0.0;
        QTest::newRow("width not a number") << QJsonValue("wide") << QJsonValue(4000) << 1.0 << 667.0 << 0.0;
        // 1e999 is beyond the range of a double, so reading it gives no finite number to divide
        // by.
        QTest::newRow("infinite width") << QJsonValue("1e999") << QJsonValue(4000) << 1.0 << 667.0 << 0.0;
        QTest::newRow("negative width") << QJsonValue(-600) << QJsonValue(400) << 1.0 << 667.0 << 0.0;
        // A bad height spoils the height alone: the limit of 1.2 still comes from the width of
        // 600.
        QTest::newRow("infinite height") << QJsonValue(600) << QJsonValue("1e999") << 1.2 << 667.0 << 0.0;
    }
    void attachmentSizingAndZoomLimits()
    {
        QFETCH(QJsonValue, width);
        QFETCH(QJsonValue, height);
        QFETCH(double, maxZoom);
        QFETCH(double, imageHeight);
        QFETCH(double, contentHeight);
        KTBrowseURLPhotos viewer;
        viewer.setPhotoImageUrls(QJsonArray{attachment(width, height)});
        QCOMPARE(viewer.pages().size(), 1);
        KTBrowseImage* page = viewer.pages().first();
        QCOMPARE(page->frame(), QRectF(0, 0, 375, 667));
        QCOMPARE(page->minimumZoomScale(), 1.0);
        QCOMPARE(page->maximumZoomScale(), maxZoom);
        QCOMPARE(page->imageView()->frame(), QRectF(0, 0, 375, imageHeight));
        if (contentHeight > 0)
            QCOMPARE(page->contentSize(), QSizeF(375, contentHeight));
        QCOMPARE(page->imageView()->contentMode(), kit::ContentMode::ScaleAspectFit);
    }

    // In this mode the list holds address strings instead of records, so no pixel size is known:
    // the pages keep a limit of 1.0 and a screen-sized image view.
    void plainAddressesNeverZoom()
    {
        KTBrowseURLPhotos viewer;
        viewer.setFromType(KTBrowseURLPhotos::FromImageAddresses);
        viewer.setPhotoImageUrls(QJsonArray{"http://127.0.0.1:1/a.jpg", "http://127.0.0.1:1/b.jpg"});
        for (KTBrowseImage* page : viewer.pages()) {
            QCOMPARE(page->maximumZoomScale(), 1.0);
            QCOMPARE(page->imageView()->frame(), QRectF(0, 0, 375, 667));
        }
    }

    void pagesSitSideBySideFromTheChosenIndex()
    {
        KTBrowseURLPhotos viewer;
        QJsonArray photos;
        for (int i = 0; i < 4; ++i)
            photos.append(attachment(600, 400, QString("/%1.jpg").arg(i)));
        viewer.setPhotoImageUrls(photos);
        // Choosing the index moves both the dot and the strip: page 2 starts at 2 * 375 = 750.
        viewer.setPhotoIndex(2);
        QCOMPARE(viewer.pageControl()->numberOfPages(), 4);
        QCOMPARE(viewer.pageControl()->currentPage(), 2);
        QCOMPARE(viewer.scrollImage()->contentSize(), QSizeF(4 * 375, 667));
        QCOMPARE(viewer.scrollImage()->contentOffset(), QPointF(750, 0));
        QVERIFY(viewer.scrollImage()->isPagingEnabled());
        QCOMPARE(viewer.pages().at(3)->frame(), QRectF(3 * 375, 0, 375, 667));
        QCOMPARE(viewer.pageControl()->frame(), QRectF(0, 667 - 44, 375, 20));

        // A single photo gets no dots at all, hence zero pages in the control although the strip
        // is one page wide.
        KTBrowseURLPhotos single;
        single.setPhotoImageUrls(QJsonArray{attachment(600, 400)});
        QCOMPARE(single.pageControl()->numberOfPages(), 0);
        QCOMPARE(single.scrollImage()->contentSize(), QSizeF(375, 667));
    }

    // Calls the double-tap handler directly, without mouse events. The 600-pixel photo goes to its
    // limit of 1.2 and back to 1.0, while the 300-pixel one has a limit of 1.0 and so cannot
    // change.
    void doubleTapZoomsInAndBack()
    {
        auto* viewer = new KTBrowseURLPhotos;
        viewer->setPhotoImageUrls(QJsonArray{attachment(600, 400), attachment(300, 200)});
        auto shown = show(viewer);
        KTBrowseImage* zoomable = viewer->pages().at(0);
        zoomable->doubleTapAt(QPointF(100, 300));
        // The scale is read after the clock has moved, so that an animated zoom has reached its
        // end.
        m_clock->advance(1);
        QCOMPARE(zoomable->zoomScale(), 1.2);
        zoomable->doubleTapAt(QPointF(100, 300));
        m_clock->advance(1);
        QCOMPARE(zoomable->zoomScale(), 1.0);

        KTBrowseImage* fixed = viewer->pages().at(1);
        fixed->doubleTapAt(QPointF(100, 300));
        m_clock->advance(1);
        QCOMPARE(fixed->zoomScale(), 1.0);
    }

    // Sends real press and release events, unlike the test above, so the single-tap and double-tap
    // recognition both see them. The two taps come with no virtual time between them and must
    // count as one double tap: the zoom reaches 2.0 and the viewer stays on top.
    void doubleTapOnThePhotoZoomsWithoutClosing()
    {
        auto* viewer = new KTBrowseURLPhotos;
        viewer->setPhotoImageUrls(QJsonArray{attachment(1500, 1000)});
        auto shown = show(viewer);
        KTBrowseImage* page = viewer->pages().first();
        for (int tap = 0; tap < 2; ++tap) {
            kt::test::sendMouse(page->imageView(), QEvent::MouseButtonPress, QPointF(100, 300));
            kt::test::sendMouse(page->imageView(), QEvent::MouseButtonRelease, QPointF(100, 300));
        }
        m_clock->advance(1);
        QCOMPARE(page->zoomScale(), 2.0);
        QCOMPARE(shown->nav->topViewController(), viewer);
        QVERIFY(kit::Application::sharedApplication().isStatusBarHidden());
    }

    void swipeResetsEveryZoomAndMovesTheDot()
    {
        auto* viewer = new KTBrowseURLPhotos;
        viewer->setPhotoImageUrls(
            QJsonArray{attachment(1500, 400), attachment(1500, 400), attachment(1500, 400)});
        auto shown = show(viewer);
        // Pages on both sides of the target are zoomed, so a reset that reached just the page
        // being left would be noticed.
        viewer->pages().at(0)->setZoomScale(2.0);
        viewer->pages().at(2)->setZoomScale(1.5);
        QCOMPARE(viewer->pages().at(0)->zoomScale(), 2.0);
        // An offset of 385 is 10 points past the start of page 1, so the dot has to be worked out
        // from an inexact position. Setting the offset is not a swipe, hence the direct call that
        // reports its end.
        viewer->scrollImage()->setContentOffset(QPointF(375 * 1 + 10, 0));
        viewer->scrollViewDidEndDecelerating(viewer->scrollImage());
        QCOMPARE(viewer->pageControl()->currentPage(), 1);
        for (KTBrowseImage* page : viewer->pages())
            QCOMPARE(page->zoomScale(), 1.0);
        // The photo index keeps the starting choice; it does not follow the dot.
        QCOMPARE(viewer->photoIndex(), 0);
    }

    void singleTapClosesOnceTheDoubleTapHasFailed()
    {
        auto* viewer = new KTBrowseURLPhotos;
        viewer->setPhotoImageUrls(QJsonArray{attachment(600, 400)});
        auto shown = show(viewer);
        QCOMPARE(shown->nav->topViewController(), viewer);
        QVERIFY(shown->nav->isNavigationBarHidden());
        KTBrowseImage* page = viewer->pages().first();
        kt::test::sendMouse(page->imageView(), QEvent::MouseButtonPress, QPointF(50, 50));
        kt::test::sendMouse(page->imageView(), QEvent::MouseButtonRelease, QPointF(50, 50));
        QCOMPARE(shown->nav->topViewController(), viewer);  // a second tap may still come
        // Runs out the wait for a second tap, after which the single tap counts and the viewer is
        // popped.
        m_clock->advance(1);
        QCOMPARE(shown->nav->topViewController(), shown->root);
        QVERIFY(!shown->nav->isNavigationBarHidden());
        QVERIFY(!kit::Application::sharedApplication().isStatusBarHidden());
        // The popped viewer is deleted later, on an event loop turn. From here on it may be
        // reached through the QPointer alone, not through the local pointer.
        m_clock->advance(1);
        QCoreApplication::processEvents();
        QVERIFY(!shown->viewer);
    }

    // Three photos fail but one alert appears. The third address is no URL and so sends nothing,
    // which is why the server sees two requests. The alert's button then has to take the user back
    // to the root screen.
    void offlineFailuresShowOneAlertThatClosesTheViewer()
    {
        m_server->on("/a.jpg", Reply::withStatus(404));
        m_server->on("/b.jpg", Reply::withStatus(404));
        kit::Reachability::shared().setFake(false);
        auto shown = stage();
        auto* viewer = new KTBrowseURLPhotos;
        viewer->setFromType(KTBrowseURLPhotos::FromImageAddresses);
        viewer->setPhotoImageUrls(
            QJsonArray{m_server->url("/a.jpg").toString(), m_server->url("/b.jpg").toString(), "not a url"});
        push(*shown, viewer);
        // Requests run over real sockets, which the virtual clock does not drive, so these checks
        // spin the event loop until they hold.
        QTRY_COMPARE(m_server->requests().size(), 2);
        QTRY_VERIFY(viewer->isShowPop());
        // A few more turns give a second alert the chance to show up before the alerts are
        // counted.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QList<KTAlertView*> alerts = shown->window.findChildren<KTAlertView*>();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first()->tag(), KTBrowseURLPhotos::kLoadFailureAlertTag);
        m_clock->advance(1);  // the dialog has faded in
        QTest::mouseClick(alerts.first()->cancelButton(), Qt::LeftButton, {},
                          alerts.first()->cancelButton()->rect().center());
        m_clock->advance(1);
        QCOMPARE(shown->nav->topViewController(), shown->root);
    }

    // The same 404 as in the offline test, but with the reachability left at true by init(): no
    // alert may appear and the viewer stays open.
    void onlineFailuresStayQuiet()
    {
        m_server->on("/a.jpg", Reply::withStatus(404));
        auto* viewer = new KTBrowseURLPhotos;
        viewer->setFromType(KTBrowseURLPhotos::FromImageAddresses);
        viewer->setPhotoImageUrls(QJsonArray{m_server->url("/a.jpg").toString()});
        auto shown = show(viewer);
        QTRY_COMPARE(m_server->requests().size(), 1);
        // Nothing signals that an alert did not come, so the loop runs for a number of turns
        // before the check.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!viewer->isShowPop());
        QVERIFY(shown->window.findChildren<KTAlertView*>().isEmpty());
        QCOMPARE(shown->nav->topViewController(), viewer);
    }

    // A flick of 80 points on a photo (five moves 10 ms apart, handled together as a busy
    // program handles them) shows the next photo and dot, on the board's and a person's
    // photos alike; a finger that rested before lifting does not.
    void aShortFlickShowsTheNextPhoto()
    {
        auto* viewer = new KTBrowseURLPhotos;
        viewer->setPhotoImageUrls(
            QJsonArray{attachment(1500, 1000), attachment(600, 1400), attachment(300, 200)});
        auto shown = show(viewer);
        kit::ScrollView* strip = viewer->scrollImage();
        // A negative dx drags to the left, towards the next photo. liftMs is the time the finger
        // rests before it lifts.
        const auto flick = [&](int page, double dx, ulong liftMs) {
            QWidget* photo = viewer->pages().at(page)->imageView();
            // The path is given in the strip's coordinates and mapped to the photo for each event,
            // because the photo moves along with the strip while it is dragged.
            kt::test::stampedSwipe(
                photo, [&](QPointF p) { return QPointF(photo->mapFrom(strip, p.toPoint())); },
                QPointF(200, 300), QPointF(200 + dx, 300), 5, 10, liftMs);
            m_clock->advance(1);
        };
        // 80 points are well under half a page (187.5), so it is the speed of the flick and not
        // the distance that turns the page.
        flick(0, -80, 0);
        QCOMPARE(strip->contentOffset().x(), 375.0);
        QCOMPARE(viewer->pageControl()->currentPage(), 1);
        // After a rest of 150 ms the same 80 points no longer count as a flick, and page 1 stays.
        flick(1, -80, 150);
        QCOMPARE(viewer->pageControl()->currentPage(), 1);
        flick(1, 80, 0);
        QCOMPARE(strip->contentOffset().x(), 0.0);
        QCOMPARE(viewer->pageControl()->currentPage(), 0);
        QCOMPARE(shown->nav->topViewController(), viewer);  // a flick is no tap
    }
};

KT_TEST(TestKTBrowseURLPhotos)
#include "tst_KTBrowseURLPhotos.moc"
