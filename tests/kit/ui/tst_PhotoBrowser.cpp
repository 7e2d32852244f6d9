/*
 * Drives a photo browser through arrows, swipes, reloads, bar toggling and a modal presentation.
 * The photos come from a delegate whose list the tests fill and edit directly, and the browser's
 * title, index and page offset tell where it stands. Swipes and presentations finish only as the
 * virtual clock advances, so tests step it before they read a settled state. The first two tests
 * use a browser with no window; the others present it from a root controller in one.
 */
#include "kit/core/Clock.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/PhotoBrowser.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"
#include "tests/kit/ui/ScrollTestUtil.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A one-colour image. QImage leaves new pixels uninitialised, so the fill is needed for a defined
// picture.
kit::Image filled(QColor color, QSize size = {30, 20})
{
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(color);
    return kit::Image(pixels);
}

// The tests change the list behind the browser's back, so a change has to be followed by
// reloadData().
class Photos : public kit::PhotoBrowserDelegate {
public:
    QList<kit::BrowserPhotoPtr> list;
    int asked = 0;
    int numberOfPhotosInPhotoBrowser(kit::PhotoBrowser*) override { return int(list.size()); }
    kit::BrowserPhotoPtr photoBrowser(kit::PhotoBrowser*, int index) override
    {
        ++asked;
        // value() returns a default-constructed pointer for an index outside the list, where
        // operator[] would be invalid.
        return list.value(index);
    }
};

}  // namespace

class TestPhotoBrowser : public QObject {
    Q_OBJECT
private slots:
    // Pages of the delegate's photos, stepped with the arrows, the position as the title.
    void pagesThroughTheDelegatesPhotos()
    {
        kit::VirtualClock clock;
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        // The file's 12 × 12 differs from the 30 × 20 of the photos in memory, so the size check
        // on page 1 shows that its picture came from the file.
        filled(Qt::blue, {12, 12}).pixels().save(path);
        Photos photos;
        photos.list = {kit::BrowserPhoto::photoWithImage(filled(Qt::red)),
                       kit::BrowserPhoto::photoWithFilePath(path),
                       kit::BrowserPhoto::photoWithImage(filled(Qt::green))};
        // Declared after the directory and the delegate, so it is destroyed before both.
        kit::PhotoBrowser browser(&photos);
        browser.setDisplayNavArrows(true);
        browser.setZoomPhotosToFill(false);
        browser.loadViewIfNeeded();
        QCOMPARE(browser.numberOfPhotos(), 3);
        QCOMPARE(browser.pageImageView(1)->image().size(), QSizeF(12, 12));
        QCOMPARE(browser.pageImageView(0)->contentMode(), kit::ContentMode::ScaleAspectFit);
        QCOMPARE(browser.title(), QString("1 / 3"));
        QVERIFY(!browser.previousButton()->isEnabled() && browser.nextButton()->isEnabled());

        // A swipe on a photo turns the page (the finger's moves in the photo's coordinates as
        // the photo moves under it).
        QWidget* photo = browser.pageImageView(0);
        const auto at = [&](double x) {
            return QPointF(photo->mapFrom(browser.pagingScrollView(), QPoint(int(x), 300)));
        };
        kt::test::sendMouse(photo, QEvent::MouseButtonPress, at(250));
        // Ten moves, at 230, 210 and so on down to 50, where the finger lifts: 200 to the left in
        // all.
        for (int x = 230; x >= 50; x -= 20)
            kt::test::sendMouse(photo, QEvent::MouseMove, at(x));
        kt::test::sendMouse(photo, QEvent::MouseButtonRelease, at(50));
        clock.advance(1);
        QCOMPARE(browser.title(), QString("2 / 3"));
        // Back to the first page, so the arrow presses below start from a known place.
        browser.setCurrentPhotoIndex(0);

        browser.nextButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        browser.nextButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // One press more than there are pages to go: from 0 the index goes to 1, then 2, and stays
        // there.
        browser.nextButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(browser.currentIndex(), 2);
        QCOMPARE(browser.title(), QString("3 / 3"));
        QVERIFY(browser.previousButton()->isEnabled() && !browser.nextButton()->isEnabled());
        QCOMPARE(browser.pagingScrollView()->contentOffset().x(), 2 * browser.pagingScrollView()->width());

        // Fewer photos after a reload: the position stays within them.
        photos.list.removeLast();
        // The browser stands at index 2 when only two photos are left, so it has to fall back to
        // 1, the new last one.
        browser.reloadData();
        QCOMPARE(browser.numberOfPhotos(), 2);
        QCOMPARE(browser.currentIndex(), 1);
        QCOMPARE(browser.photoAtIndex(1), photos.list[1]);
        QVERIFY(!browser.photoAtIndex(2));
        photos.list.clear();
        browser.reloadData();
        // With no photos the index rests at 0, not -1, and the title is empty rather than a count
        // of none.
        QCOMPARE(browser.currentIndex(), 0);
        QVERIFY(browser.title().isEmpty());
    }

    // A short flick turns the page by its speed, also when the program handles its moves
    // together (busy) and only the window system's stamps tell their spacing; a finger
    // that rested before lifting, or moved slowly, leaves the page where it was.
    void aShortFlickTurnsThePage_data()
    {
        // A positive distance is a swipe to the left, towards the next photo. gapMs lies between
        // moves, liftMs between the last move and the release.
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("liftMs");
        QTest::addColumn<QString>("title");
        QTest::newRow("70 px in five moves 10 ms apart") << 70.0 << 10 << 0 << "2 / 3";
        QTest::newRow("100 px in five moves 10 ms apart") << 100.0 << 10 << 0 << "2 / 3";
        // This row and the next two all cover 80 px, so distance cannot decide them. Against this
        // one, the held row changes only the pause before lifting (150 ms for 10), and the slow
        // row spaces its moves 200 ms apart, about 80 px in a second.
        QTest::newRow("lifted at once, 10 ms on") << 80.0 << 10 << 10 << "2 / 3";
        QTest::newRow("held 150 ms before lifting") << 80.0 << 10 << 150 << "1 / 3";
        QTest::newRow("slow") << 80.0 << 200 << 0 << "1 / 3";
        // The finger goes right, from 200 to 280, and there is no page before the first to turn
        // to.
        QTest::newRow("back from the first") << -80.0 << 10 << 0 << "1 / 3";
    }
    void aShortFlickTurnsThePage()
    {
        QFETCH(double, distance);
        QFETCH(int, gapMs);
        QFETCH(int, liftMs);
        QFETCH(QString, title);
        kit::VirtualClock clock;
        Photos photos;
        photos.list = {kit::BrowserPhoto::photoWithImage(filled(Qt::red)),
                       kit::BrowserPhoto::photoWithImage(filled(Qt::green)),
                       kit::BrowserPhoto::photoWithImage(filled(Qt::blue))};
        kit::PhotoBrowser browser(&photos);
        browser.loadViewIfNeeded();
        QWidget* photo = browser.pageImageView(0);
        // The lambda maps each pager point when it is called, so it allows for a photo that has
        // already moved. For 80 px the finger goes from 200 to 120 in five moves.
        kt::test::stampedSwipe(
            photo,
            [&](QPointF p) { return QPointF(photo->mapFrom(browser.pagingScrollView(), p.toPoint())); },
            QPointF(200, 300), QPointF(200 - distance, 300), 5, ulong(gapMs), ulong(liftMs));
        clock.advance(1);
        QCOMPARE(browser.title(), title);
        const double width = browser.pagingScrollView()->width();
        QCOMPARE(browser.pagingScrollView()->contentOffset().x(), (title == "2 / 3" ? 1 : 0) * width);
    }

    // In a navigation screen, as the chat shows a picture: a photo about the screen's shape
    // fills it, any other shows whole, and hiding the bars with a tap moves neither.
    void fillsOnlyWithAPhotoOfTheScreensShape_data()
    {
        // Width over height is about 1.33, 0.75 and 0.58 in the first three rows, and only the
        // last is close enough to the screen to fill it. The fourth row repeats that photo with
        // filling off, so the flag alone makes the difference.
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<bool>("toFill");
        QTest::addColumn<bool>("fills");
        QTest::newRow("landscape 1200x900") << QSize(1200, 900) << true << false;
        QTest::newRow("portrait 3:4") << QSize(900, 1200) << true << false;
        QTest::newRow("the screen's shape") << QSize(640, 1100) << true << true;
        QTest::newRow("not asked to fill") << QSize(640, 1100) << false << false;
    }
    void fillsOnlyWithAPhotoOfTheScreensShape()
    {
        QFETCH(QSize, photo);
        QFETCH(bool, toFill);
        QFETCH(bool, fills);
        const auto mode = fills ? kit::ContentMode::ScaleAspectFill : kit::ContentMode::ScaleAspectFit;
        kit::VirtualClock clock;
        kit::Window window;
        auto* root = new kit::ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        Photos photos;
        photos.list = {kit::BrowserPhoto::photoWithImage(filled(Qt::red, photo))};
        auto* browser = new kit::PhotoBrowser(&photos);
        browser->setZoomPhotosToFill(toFill);
        root->presentViewController(new kit::NavigationController(browser), true);
        // Lets the animated presentation end, so the frame kept below is the settled one.
        clock.advance(1);
        kit::ImageView* page = browser->pageImageView(0);
        QCOMPARE(page->contentMode(), mode);
        const QRectF shown = page->frame();
        QCOMPARE(shown.size(), kit::Screen::mainScreen().bounds().size());

        browser->toggleControls();
        clock.advance(1);
        // Without this check the two comparisons below would also pass if the toggle had done
        // nothing.
        QVERIFY(browser->areControlsHidden());
        QCOMPARE(page->frame(), shown);
        QCOMPARE(page->contentMode(), mode);
    }

    // Presented in a navigation screen with the cross-dissolve, it fades in and out on
    // the kit clock, and "完成" closes it.
    void crossDissolvePresentation()
    {
        kit::VirtualClock clock;
        kit::Window window;
        auto* root = new kit::ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        Photos photos;
        photos.list = {kit::BrowserPhoto::photoWithImage(filled(Qt::red))};
        auto* browser = new kit::PhotoBrowser(&photos);
        auto* nav = new kit::NavigationController(browser);
        // Set before presenting, so that the transition about to start uses it.
        nav->setModalTransitionStyle(kit::ModalTransitionStyleCrossDissolve);
        root->presentViewController(nav, true);
        // The clock has not moved yet: the view already stands in its final place and is only
        // transparent, where a sliding transition would start off the screen.
        QCOMPARE(nav->view()->presentationFrame().topLeft(), QPointF(0, 0));
        QVERIFY(nav->view()->presentationAlpha() < 0.01);
        clock.advance(1);
        QCOMPARE(nav->view()->presentationAlpha(), 1.0);
        // The test adds no such item; the browser has to supply it.
        QVERIFY(browser->navigationItem()->rightBarButtonItem());

        QPointer<kit::NavigationController> guard(nav);
        browser->navigationItem()->rightBarButtonItem()->trigger();
        // Partway through the closing: the alpha has dropped but the view has not moved. Only the
        // further second below ends the presentation.
        clock.advance(0.1);
        QVERIFY(nav->view()->presentationAlpha() < 1.0);
        QCOMPARE(nav->view()->presentationFrame().topLeft(), QPointF(0, 0));
        clock.advance(1);
        QVERIFY(!root->presentedViewController());
    }
};

KT_TEST(TestPhotoBrowser)
#include "tst_PhotoBrowser.moc"
