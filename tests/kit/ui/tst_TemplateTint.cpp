/*
 * Checks that an image set on a button or a bar item is shown either in the tint colour or in its
 * own colours, as its rendering mode and the kind of button decide. The tests build small view
 * trees, set a tint above the button and read single pixels back, from the image held by the
 * button's image view or from a grab of the painted widget. One drawn test image serves them all,
 * so the colour checks rely on its pixel positions. The bar test also changes the shared
 * navigation bar appearance and puts it back at its end.
 */
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QTest>

// Template images take the tint colour in their own shape; original ones keep their colours.
namespace {

// A black square with a clear border and a half-transparent corner dot.
kit::Image glyph(kit::Image::RenderingMode mode = kit::Image::Automatic)
{
    QImage img(10, 10, QImage::Format_ARGB32);
    // A QImage made from a size starts with uninitialised pixels, so the clear border exists only
    // because of this fill.
    img.fill(Qt::transparent);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            img.setPixelColor(x, y, Qt::black);
    // Has to follow the loop, which paints (2, 2) opaque. The tests then find a clear pixel at (0,
    // 0), a half-transparent one at (2, 2) and an opaque one at (5, 5).
    img.setPixelColor(2, 2, QColor(0, 0, 0, 128));
    return kit::Image(img).imageWithRenderingMode(mode);
}

// Reads the image the button hands to its image view, not the one stored by setImage(), and
// triggers no paint. The default point lies inside the black square.
QColor shownAt(kit::Button* button, int x = 5, int y = 5)
{
    return button->imageView()->image().pixels().pixelColor(x, y);
}

// The colour painted at the middle of a bar item.
QColor paintedMiddle(QWidget* w)
{
    // The middle is taken from the shot's own size, so it stays the middle when the grab has more
    // pixels than the widget has units.
    const QImage shot = w->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

class Screen : public kit::ViewController {};

}  // namespace

class TestTemplateTint : public QObject {
    Q_OBJECT
private slots:
    void buttonImagesFollowTheirRenderingMode_data()
    {
        // The enums travel as int, a type QtTest can store without further declaration, and are
        // cast back in the test. The button type decides the outcome just for Automatic: Custom
        // keeps the colours, System and InfoLight tint.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tinted");
        QTest::newRow("custom, automatic") << int(kit::Button::Custom) << int(kit::Image::Automatic) << false;
        QTest::newRow("custom, template") << int(kit::Button::Custom) << int(kit::Image::AlwaysTemplate) << true;
        QTest::newRow("custom, original") << int(kit::Button::Custom) << int(kit::Image::AlwaysOriginal) << false;
        QTest::newRow("system, automatic") << int(kit::Button::System) << int(kit::Image::Automatic) << true;
        QTest::newRow("system, template") << int(kit::Button::System) << int(kit::Image::AlwaysTemplate) << true;
        QTest::newRow("system, original") << int(kit::Button::System) << int(kit::Image::AlwaysOriginal) << false;
        QTest::newRow("info, automatic") << int(kit::Button::InfoLight) << int(kit::Image::Automatic) << true;
    }

    void buttonImagesFollowTheirRenderingMode()
    {
        QFETCH(int, type);
        QFETCH(int, mode);
        QFETCH(bool, tinted);
        kit::View root(QRectF(0, 0, 320, 100));
        root.setTintColor(QColor(200, 30, 40));
        auto* button = kit::Button::buttonWithType(kit::Button::ButtonType(type), &root);
        const kit::Image image = glyph(kit::Image::RenderingMode(mode));
        button->setImage(image);
        QCOMPARE(shownAt(button), tinted ? QColor(200, 30, 40) : QColor(Qt::black));
        // The shape is the image's own: clear stays clear, half stays half.
        QCOMPARE(shownAt(button, 0, 0).alpha(), 0);
        // One step of tolerance leaves room for rounding when the half-transparent pixel is
        // recoloured.
        QVERIFY(qAbs(shownAt(button, 2, 2).alpha() - 128) <= 1);
        QCOMPARE(button->imageView()->image().size(), image.size());
        // The state table keeps what was set.
        QVERIFY(button->currentImage() == image);
    }

    void buttonTintComesFromTheSuperviewChain()
    {
        // Three levels, root, middle and button, so the tint has to pass through a view that has
        // none of its own.
        kit::View root(QRectF(0, 0, 320, 100));
        auto* middle = new kit::View(QRectF(0, 0, 320, 100), &root);
        auto* button = kit::Button::buttonWithType(kit::Button::System, middle);
        button->setImage(glyph());
        button->setTitle("刷新");
        QCOMPARE(shownAt(button), QColor(0, 122, 255));  // the default tint

        root.setTintColor(Qt::red);
        // No grab comes before this check: a tint set on an ancestor has to reach the button's
        // image at once.
        QCOMPARE(shownAt(button), QColor(Qt::red));
        QCOMPARE(button->titleLabel()->textColor(), QColor(Qt::red));

        // Its own tint wins over the ancestors'.
        button->setTintColor(Qt::green);
        root.setTintColor(Qt::blue);
        QCOMPARE(shownAt(button), QColor(Qt::green));
        // An invalid colour removes the button's own tint. What shows next is the blue that root
        // received while the green was covering it.
        button->setTintColor(QColor());
        QCOMPARE(shownAt(button), QColor(Qt::blue));

        // Moved under another tint without a word: the next paint shows the new one.
        kit::View other(QRectF(0, 0, 320, 100));
        other.setTintColor(QColor(10, 160, 90));
        // From here other owns middle and the button. It is declared after root, so it is
        // destroyed first and takes them with it.
        middle->setParent(&other);
        // grab() renders the button right away, with no shown window or event loop, and so stands
        // in for the next paint.
        button->grab();
        QCOMPARE(shownAt(button), QColor(10, 160, 90));
        QCOMPARE(button->titleLabel()->textColor(), QColor(10, 160, 90));
    }

    void barItemsDrawTemplatesInTheirBarsTint()
    {
        kit::Window window;
        auto* screen = new Screen;
        auto* nav = new kit::NavigationController(screen);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // The two bars get different tints, so an item that took its colour from the wrong bar
        // would fail.
        nav->navigationBar()->setTintColor(QColor(200, 30, 40));
        nav->toolbar()->setTintColor(QColor(10, 160, 90));
        nav->setToolbarHidden(false);

        auto* onBarButton = kit::Button::buttonWithType(kit::Button::System);
        onBarButton->setFrame(QRectF(0, 0, 31, 31));
        onBarButton->setImage(glyph());
        screen->navigationItem()->setLeftBarButtonItem(
            new kit::BarButtonItem(glyph(), kit::BarButtonItem::StylePlain, screen, [] {}));
        // The checks index into itemWidgets(): 0 has to be the left item and 1 the first of these
        // right items.
        screen->navigationItem()->setRightBarButtonItems(
            {new kit::BarButtonItem(glyph(kit::Image::AlwaysOriginal), kit::BarButtonItem::StylePlain, screen,
                                    [] {}),
             new kit::BarButtonItem(onBarButton)});
        screen->setToolbarItems({new kit::BarButtonItem(glyph(), kit::BarButtonItem::StylePlain, screen, [] {})});

        const QList<QWidget*> onBar = nav->navigationBar()->itemWidgets();
        QCOMPARE(onBar.size(), 3);
        QCOMPARE(paintedMiddle(onBar[0]), QColor(200, 30, 40));
        QCOMPARE(paintedMiddle(onBar[1]), QColor(Qt::black));  // AlwaysOriginal stays as drawn
        // A system button in a custom view inherits the bar's tint.
        onBarButton->grab();
        QCOMPARE(shownAt(onBarButton), QColor(200, 30, 40));

        QList<kit::BarItemButton*> onToolbar;
        // isHidden() looks at the widget's own hidden state, so buttons the toolbar holds but has
        // hidden are not counted.
        for (auto* b : nav->toolbar()->findChildren<kit::BarItemButton*>())
            if (!b->isHidden())
                onToolbar << b;
        QCOMPARE(onToolbar.size(), 1);
        QCOMPARE(paintedMiddle(onToolbar[0]), QColor(10, 160, 90));

        // The appearance's tint reaches bars without a tint of their own.
        const QColor before = kit::NavigationBar::appearance().tintColor;
        // The bar's own tint has to go first, since it would cover the one from the appearance.
        nav->navigationBar()->setTintColor(QColor());
        kit::NavigationBar::appearance().tintColor = QColor(90, 40, 160);
        // The tint is assigned to a plain field, so this call is what tells the existing bars
        // about it.
        kit::NavigationBar::appearanceDidChange();
        QCOMPARE(paintedMiddle(nav->navigationBar()->itemWidgets().value(0)), QColor(90, 40, 160));
        onBarButton->grab();
        QCOMPARE(shownAt(onBarButton), QColor(90, 40, 160));
        kit::NavigationBar::appearance().tintColor = before;
        kit::NavigationBar::appearanceDidChange();
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
KT_TEST(TestTemplateTint)
#include "tst_TemplateTint.moc"
