/*
 * Checks a loading animation made of five pictures, from how each is composed to how a timer steps
 * a box through them. The pictures are compared pixel by pixel with ones built directly from a
 * name and a text. The timing runs on a virtual clock, so ticks come only when a test advances it.
 * The frame counter is shared between views, so the expected frames are worked out from its value
 * at the start.
 */
#include "Common/KTAnimationView.h"

#include "kit/core/Clock.h"
#include "kit/ui/ViewController.h"  // Window.h needs it whole
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QPointer>
#include <QTest>

class TestKTAnimationView : public QObject {
    Q_OBJECT
private slots:
    void picturesTypeOutTheFirstFourCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("four") << "正在上传";
        QTest::newRow("two") << "登录";
        QTest::newRow("six") << "正在提交订单";
    }
    void picturesTypeOutTheFirstFourCharacters()
    {
        QFETCH(QString, text);
        KTAnimationView view(QRectF(0, 0, 320, 568), text);
        const auto& pictures = view.imageArray();
        QCOMPARE(pictures.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pictures[i].pixels().size(), QSize(426, 128));
            QCOMPARE(pictures[i].scale(), 1.0);
            // left(i) gives the whole text once i passes its length, so for "登录" pictures 2, 3 and
            // 4 carry the same text.
            QVERIFY(pictures[i] ==
                    KTAnimationView::viewToImageName(QString("Loading%1").arg(i), text.left(i)));
        }
        // The icon differs from picture to picture; the text stops growing at its length or at four.
        const int shown = std::min<int>(text.size(), 4);
        const QRect textArea(200, 0, 226, 128);
        for (int i = 1; i < 5; ++i) {
            const bool grew = pictures[i].pixels().copy(textArea) != pictures[i - 1].pixels().copy(textArea);
            // For "登录" shown is 2: pictures 1 and 2 each add a character, 3 and 4 add none.
            QCOMPARE(grew, i <= shown);
        }
        if (text.size() > 4)
            QVERIFY(pictures[4] != KTAnimationView::viewToImageName("Loading4", text));
    }

    void boxStartsOnTheLastPictureAndTicksTheSharedCounter()
    {
        kit::VirtualClock clock;
        kit::Window window;
        window.makeKeyAndVisible();
        auto* view = KTAnimationView::animationViewWithText("正在上传", &window);
        QCOMPARE(view->frame(), window.bounds());
        kit::ImageView* box = view->animationView();
        QCOMPARE(box->frame().size(), QSizeF(213, 64));
        QCOMPARE(box->center(), view->bounds().center());
        QVERIFY(box->image() == view->imageArray()[4]);

        view->startAnimation();
        view->startAnimation();  // no second timer
        QCOMPARE(view->parentWidget(), &window);
        // Read after starting and not taken as 0, because earlier views may have moved it.
        const int counter = KTAnimationView::frameCounter();
        clock.advance(0.49);
        QVERIFY(box->image() == view->imageArray()[4]);
        clock.advance(0.01);
        // A tick shows the picture at the counter's old value and then moves the counter on,
        // wrapping from 4 to 0.
        QVERIFY(box->image() == view->imageArray()[counter]);
        QCOMPARE(KTAnimationView::frameCounter(), (counter + 1) % 5);
        clock.advance(0.5);
        QVERIFY(box->image() == view->imageArray()[(counter + 1) % 5]);
        QCOMPARE(KTAnimationView::frameCounter(), (counter + 2) % 5);

        // A second view goes on from where the first left the counter.
        auto* other = KTAnimationView::animationViewWithText("正在加载", &window);
        other->startAnimation();
        clock.advance(0.5);
        // Both views tick in this half second, so the counter goes from two past the start to
        // four.
        QCOMPARE(KTAnimationView::frameCounter(), (counter + 4) % 5);
        other->stopAnimation();

        view->stopAnimation();
        QCOMPARE(view->parentWidget(), nullptr);  // at once, without waiting for the fade
        QVERIFY(!view->isAnimating());
        clock.advance(1);
        QCOMPARE(KTAnimationView::frameCounter(), (counter + 4) % 5);
        delete view;
    }

    void ownerTakesTheViewAlong()
    {
        auto* owner = new QObject;
        QPointer<KTAnimationView> view = KTAnimationView::animationViewWithText("正在关注", owner);
        delete owner;
        QVERIFY(view.isNull());
    }
};

KT_TEST(TestKTAnimationView)
#include "tst_KTAnimationView.moc"
