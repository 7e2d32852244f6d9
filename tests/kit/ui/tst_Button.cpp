/*
 * Clicks buttons with synthetic mouse events and reads back their labels, frames and pixels to pin
 * down two things: which registered actions fire, and how the look follows state and insets.
 * Target counts the calls it receives, and solid() supplies plain pictures whose size and colour
 * make the expected values easy to work out. Buttons that are clicked sit in a shown root view;
 * those checked only for layout are never shown, so layoutSubviews() is called by hand.
 */
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

class Target : public QObject {
    Q_OBJECT
public:
    // Holds one entry per call, so it shows both how often the action ran and which button it was
    // given.
    QList<QObject*> senders;
    int plain = 0;
    void onTap(kit::Button* sender) { senders << sender; }
    void onAny() { ++plain; }
};

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

}  // namespace

class TestButton : public QObject {
    Q_OBJECT
private slots:
    void sameTargetActionIsRegisteredOnceAndGetsTheSender()
    {
        kit::View root(QRectF(0, 0, 320, 200));
        auto* button = new kit::Button(QRectF(10, 10, 100, 40), &root);
        root.show();
        Target target;
        // A cell re-adds its targets on every fill.
        for (int i = 0; i < 3; ++i)
            button->addTarget(&target, &Target::onTap, kit::ControlEventTouchUpInside);
        button->addTarget(&target, &Target::onAny, kit::ControlEventTouchUpInside);
        // Three adds of onTap count once, and onAny makes the second entry: the same target and
        // method for the same event is one registration.
        QCOMPARE(button->actionCount(kit::ControlEventTouchUpInside), 2);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(target.senders, QList<QObject*>({button}));
        QCOMPARE(target.plain, 1);

        // Pressed inside, released outside: no touch-up-inside.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 20));
        QVERIFY(button->isHighlighted());
        // Mouse points are relative to the button, which is 100 wide, so x = 150 is a release
        // outside it. The highlight must go although no action fires.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 20));
        QVERIFY(!button->isHighlighted());
        QCOMPARE(target.senders.size(), 1);

        // Takes away onTap alone; onAny stays registered. Its count ends at 2, one for each full
        // click, with none for the release outside.
        button->removeTarget(&target, &Target::onTap, kit::ControlEventTouchUpInside);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(target.senders.size(), 1);
        QCOMPARE(target.plain, 2);
    }

    void disabledOrGoneTargetsFireNothing()
    {
        kit::View root(QRectF(0, 0, 320, 200));
        auto* button = new kit::Button(QRectF(10, 10, 100, 40), &root);
        root.show();
        auto* target = new Target;
        button->addTarget(target, &Target::onAny, kit::ControlEventTouchUpInside);
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(target->plain, 0);
        button->setEnabled(true);
        delete target;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 20));  // must not touch the dead target
        // The entry of a destroyed target disappears by itself, without a removeTarget() call.
        QCOMPARE(button->actionCount(), 0);

        // An action that closes the screen holding the button.
        auto* doomed = new kit::View(QRectF(0, 0, 100, 100), &root);
        auto* inner = new kit::Button(QRectF(0, 0, 50, 50), doomed);
        Target survivor;
        // The first action deletes the parent view and with it the button that is still sending
        // the event. Dispatch has to notice that and stop, so the second target, though alive,
        // hears nothing.
        inner->addAction(
            doomed, [doomed](kit::Control*) { delete doomed; }, kit::ControlEventTouchUpInside);
        inner->addTarget(&survivor, &Target::onAny, kit::ControlEventTouchUpInside);
        QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(survivor.plain, 0);
    }

    void lookFollowsTheState()
    {
        kit::Button button(QRectF(0, 0, 120, 44));
        button.setTitle("关注");
        button.setTitleColor(Qt::black);
        button.setTitle("已关注", kit::ControlStateSelected);
        // 20 pixels at scale 2 are 10 points, the size checked below.
        button.setImage(kit::Image(solid(20, 20, Qt::red), 2.0));
        QCOMPARE(button.titleLabel()->text(), QString("关注"));
        button.setSelected(true);
        QCOMPARE(button.currentTitle(), QString("已关注"));
        QCOMPARE(button.titleLabel()->text(), QString("已关注"));
        // Only a normal colour was set, so the selected state borrows it, while the title has a
        // selected value of its own.
        QCOMPARE(button.currentTitleColor(), QColor(Qt::black));  // falls back to normal
        QCOMPARE(button.currentImage().size(), QSizeF(10, 10));
        button.setSelected(false);
        QCOMPARE(button.titleLabel()->text(), QString("关注"));
        QCOMPARE(kit::Button::buttonWithType(kit::Button::ContactAdd)->frame().size(), QSizeF(31, 31));
    }

    // A disabled button draws its normal background image dimmed, as a phone does, unless
    // it has a background of its own for that state or was told not to.
    void disabledButtonDrawsItsBackgroundDimmed_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("adjusts");
        QTest::addColumn<bool>("ownDisabledBackground");
        QTest::addColumn<QColor>("pixel");
        QTest::newRow("enabled") << true << true << false << QColor(255, 0, 0);
        // The image is drawn at 60 percent over the white screen: red stays 255, while green and
        // blue become 0.4 * 255 = 102.
        QTest::newRow("disabled") << false << true << false << QColor(255, 102, 102);
        QTest::newRow("disabled, its own background") << false << true << true << QColor(0, 0, 255);
        QTest::newRow("disabled, not adjusted") << false << false << false << QColor(255, 0, 0);
    }
    void disabledButtonDrawsItsBackgroundDimmed()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, adjusts);
        QFETCH(bool, ownDisabledBackground);
        QFETCH(QColor, pixel);
        kit::View screen(QRectF(0, 0, 200, 100));
        // The dimmed colour is a blend with what lies behind the button, so the expected values
        // hold only on white.
        screen.setBackgroundColor(Qt::white);
        auto* button = new kit::Button(QRectF(10, 10, 120, 40));
        button->setTitle("登录");
        button->setBackgroundImage(kit::Image(solid(4, 4, Qt::red)).stretchableImage(0, 0));
        if (ownDisabledBackground)
            button->setBackgroundImage(kit::Image(solid(4, 4, Qt::blue)), kit::ControlStateDisabled);
        button->setAdjustsImageWhenDisabled(adjusts);
        button->setEnabled(enabled);
        screen.addSubview(button);
        // The point (14, 14) is (4, 4) inside the button, near its corner and away from the title,
        // so only the background is sampled.
        const QColor shown = screen.grab().toImage().pixelColor(14, 14);
        // One step of tolerance per channel allows for rounding in the blend.
        QVERIFY2(qAbs(shown.red() - pixel.red()) <= 1 && qAbs(shown.green() - pixel.green()) <= 1 &&
                     qAbs(shown.blue() - pixel.blue()) <= 1,
                 qPrintable(shown.name()));
    }

    void imageAboveTitleByInsets()
    {
        // The usual trick: push the image up and right by the title, the title down and
        // left by the image; both end up centred on the button.
        kit::Button button(QRectF(0, 0, 100, 100));
        button.setImage(kit::Image(solid(30, 30, Qt::blue)));
        button.setTitle("发帖");
        const QSizeF title = button.titleLabel()->sizeThatFits(QSizeF());
        // For a title of width w the pair is 30 + w wide, so the image's centre starts at 50 -
        // w/2. The right inset of -w widens its area by w and shifts the centre by half of that,
        // to 50. The title starts at 65 and moves back 15 in the same way.
        button.setImageEdgeInsets({-title.height(), 0, 0, -title.width()});
        button.setTitleEdgeInsets({0, -30, -30, 0});
        button.layoutSubviews();
        QCOMPARE(button.imageView()->frame().center().x(), 50.0);
        QCOMPARE(button.titleLabel()->frame().center().x(), 50.0);
        QVERIFY(button.imageView()->frame().bottom() <= button.titleLabel()->frame().top() + 0.5);
        button.setImageEdgeInsets({});
        button.setTitleEdgeInsets({});
        button.layoutSubviews();
        // Without insets the two stand side by side with no gap, the arrangement the sums above
        // start from.
        QCOMPARE(button.titleLabel()->frame().left(), button.imageView()->frame().right());
    }

    // Aligned to fill both ways, the image view covers the whole button, whatever the
    // picture's own size (a photo button fills it by its content mode).
    void imageFillsTheButtonWhenAlignedToFill()
    {
        kit::Button button(QRectF(0, 0, 320, 260));
        button.setImage(kit::Image(solid(240, 240, Qt::blue)));
        button.setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Fill);
        button.setContentVerticalAlignment(kit::ContentVerticalAlignment::Fill);
        button.layoutSubviews();
        QCOMPARE(button.imageView()->frame(), QRectF(0, 0, 320, 260));
        button.setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
        button.layoutSubviews();
        // The two axes are independent: centred across, the image returns to its own 240 points,
        // while it still fills the height of 260.
        QCOMPARE(button.imageView()->frame().size(), QSizeF(240, 260));
    }
};

// Target and TestButton carry Q_OBJECT in a .cpp file, so the moc output has to be included after
// both.
KT_TEST(TestButton)
#include "tst_Button.moc"
