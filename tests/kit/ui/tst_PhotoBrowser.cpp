#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/PhotoBrowser.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

kit::Image filled(QColor color, QSize size = {30, 20})
{
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(color);
    return kit::Image(pixels);
}

class Photos : public kit::PhotoBrowserDelegate {
public:
    QList<kit::BrowserPhotoPtr> list;
    int asked = 0;
    int numberOfPhotosInPhotoBrowser(kit::PhotoBrowser*) override { return int(list.size()); }
    kit::BrowserPhotoPtr photoBrowser(kit::PhotoBrowser*, int index) override
    {
        ++asked;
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
        filled(Qt::blue, {12, 12}).pixels().save(path);
        Photos photos;
        photos.list = {kit::BrowserPhoto::photoWithImage(filled(Qt::red)), kit::BrowserPhoto::photoWithFilePath(path),
                       kit::BrowserPhoto::photoWithImage(filled(Qt::green))};
        kit::PhotoBrowser browser(&photos);
        browser.setDisplayNavArrows(true);
        browser.setZoomPhotosToFill(false);
        browser.loadViewIfNeeded();
        QCOMPARE(browser.numberOfPhotos(), 3);
        QCOMPARE(browser.pageImageView(1)->image().size(), QSizeF(12, 12));
        QCOMPARE(browser.pageImageView(0)->contentMode(), kit::ContentMode::ScaleAspectFit);
        QCOMPARE(browser.title(), QString("1 / 3"));
        QVERIFY(!browser.previousButton()->isEnabled() && browser.nextButton()->isEnabled());

        browser.nextButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        browser.nextButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        browser.nextButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(browser.currentIndex(), 2);
        QCOMPARE(browser.title(), QString("3 / 3"));
        QVERIFY(browser.previousButton()->isEnabled() && !browser.nextButton()->isEnabled());
        QCOMPARE(browser.pagingScrollView()->contentOffset().x(), 2 * browser.pagingScrollView()->width());

        // Fewer photos after a reload: the position stays within them.
        photos.list.removeLast();
        browser.reloadData();
        QCOMPARE(browser.numberOfPhotos(), 2);
        QCOMPARE(browser.currentIndex(), 1);
        QCOMPARE(browser.photoAtIndex(1), photos.list[1]);
        QVERIFY(!browser.photoAtIndex(2));
        photos.list.clear();
        browser.reloadData();
        QCOMPARE(browser.currentIndex(), 0);
        QVERIFY(browser.title().isEmpty());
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
        nav->setModalTransitionStyle(kit::ModalTransitionStyleCrossDissolve);
        root->presentViewController(nav, true);
        QCOMPARE(nav->view()->presentationFrame().topLeft(), QPointF(0, 0));
        QVERIFY(nav->view()->presentationAlpha() < 0.01);
        clock.advance(1);
        QCOMPARE(nav->view()->presentationAlpha(), 1.0);
        QVERIFY(browser->navigationItem()->rightBarButtonItem());

        QPointer<kit::NavigationController> guard(nav);
        browser->navigationItem()->rightBarButtonItem()->trigger();
        clock.advance(0.1);
        QVERIFY(nav->view()->presentationAlpha() < 1.0);
        QCOMPARE(nav->view()->presentationFrame().topLeft(), QPointF(0, 0));
        clock.advance(1);
        QVERIFY(!root->presentedViewController());
    }
};

KT_TEST(TestPhotoBrowser)
#include "tst_PhotoBrowser.moc"
