/*
 * Checks the web view controller's icons and its two sharing activities without opening a real
 * browser. Icons are judged pixel by pixel through checkBlackShape, while the activities are
 * driven in their working order: asked whether they accept a list of items, given that list, then
 * performed. A recording handler on kit::UrlOpener shows which addresses get through. Handler and
 * localization table are global state, so cleanup clears both between tests.
 */
#include "support/TestRegistry.h"

#include "External/KTWebViewControl/KTActivityChrome.h"
#include "External/KTWebViewControl/KTActivitySafari.h"
#include "External/KTWebViewControl/UIImage+KTWebViewControllerIcons.h"
#include "kit/core/Localization.h"
#include "kit/ui/UrlOpener.h"

#include <QTest>

using namespace KTWebViewControllerIcons;

namespace {
// Every drawn pixel is black, on a clear ground.
void checkBlackShape(const kit::Image& image)
{
    const QImage px = image.pixels().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < px.height(); ++y)
        for (int x = 0; x < px.width(); ++x) {
            const QColor c = px.pixelColor(x, y);
            // Fully clear pixels are skipped because their colour means nothing; half-clear edge
            // pixels count as drawn, so those must be black too.
            if (c.alpha() == 0)
                continue;
            ++drawn;
            QCOMPARE(c.red() + c.green() + c.blue(), 0);
        }
    QVERIFY(drawn > 0);
    QVERIFY(drawn < px.width() * px.height());
}
}  // namespace

class KTWebViewControllerIconsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function, failed ones included. The opener's handler
    // captures a local list by reference, so it must not outlive its test, and a leftover table
    // would change the titles other tests expect.
    void cleanup()
    {
        kit::UrlOpener::setHandler(nullptr);
        kit::UrlOpener::clearOpened();
        kit::Localization::clear();
    }

    void iconsAreBlackOnClearAtTheirSizes()
    {
        // Red clashes with black, so a draw function that used it would fail the pixel comparison
        // below.
        const QVariantMap themed{{"KTWebViewControllerButtonFillColor", QColor(Qt::red)},
                                 {"KTWebViewControllerButtonBevelOpacity", 0.8}};
        const struct {
            kit::Image (*draw)(const QVariantMap&);
            QSizeF size;
        } icons[] = {{KTWebViewControllerIcon_backButtonWithAttributes, {12, 21}},
                     {KTWebViewControllerIcon_forwardButtonWithAttributes, {12, 21}},
                     {KTWebViewControllerIcon_refreshButtonWithAttributes, {19, 22}},
                     {KTWebViewControllerIcon_stopButtonWithAttributes, {19, 19}},
                     {KTWebViewControllerIcon_actionButtonWithAttributes, {19, 27}}};
        for (const auto& icon : icons) {
            const kit::Image plain = icon.draw({});
            QCOMPARE(plain.size(), icon.size);
            checkBlackShape(plain);
            // The theme attributes change nothing in the drawing.
            QCOMPARE(icon.draw(themed).pixels(), plain.pixels());
        }
    }

    void activitiesAreOfferedForAddresses()
    {
        KTActivitySafari safari;
        KTActivityChrome chrome;
        // Text comes first and two addresses follow, so url() has to skip the non-URL item and
        // settle on the first address.
        const QVariantList items{QString("text"), QUrl("http://a.example.test/1"),
                                 QUrl("http://b.example.test/2")};
        QVERIFY(safari.canPerformWithActivityItems(items));
        QVERIFY(!safari.canPerformWithActivityItems({QString("only text")}));
        // Chrome cannot be opened on this system, so it is never offered.
        QVERIFY(!chrome.canPerformWithActivityItems(items));
        safari.prepareWithActivityItems(items);
        QCOMPARE(safari.url(), QUrl("http://a.example.test/1"));
        QCOMPARE(safari.activityTitle(), QString("Safari"));
        QCOMPARE(chrome.activityTitle(), QString("Chrome"));
        // The same object must answer with the new title, so a title kept from the earlier call
        // would fail here.
        kit::Localization::setTable("KTWebViewControllerLocalizable", {{"Safari", "浏览器"}});
        QCOMPARE(safari.activityTitle(), QString("浏览器"));
        // Drawn once and shared.
        QCOMPARE(KTActivitySafari::sharedActivityImage().size(), QSizeF(39, 39));
        QCOMPARE(KTActivityChrome::sharedActivityImage().size(), QSizeF(40, 40));
        // Compares buffer addresses, not contents: equal pointers mean both images share one block
        // of pixels.
        QCOMPARE(safari.activityImage().pixels().constBits(),
                 KTActivitySafari::sharedActivityImage().pixels().constBits());
        checkBlackShape(KTActivitySafari::sharedActivityImage());
        checkBlackShape(KTActivityChrome::sharedActivityImage());
    }

    void safariOpensOnlyWebAddresses()
    {
        QList<QUrl> opened;
        kit::UrlOpener::setHandler([&](const QUrl& u) {
            opened << u;
            return false;  // a refusal is not reported
        });
        KTActivitySafari safari;
        safari.prepareWithActivityItems({QUrl("https://a.example.test/x?y=1")});
        safari.performActivity();
        QCOMPARE(opened, QList<QUrl>{QUrl("https://a.example.test/x?y=1")});

        // The handler is still installed, so a count that stays at 1 means the file address never
        // reached it.
        KTActivitySafari local;
        local.prepareWithActivityItems({QUrl("file:///etc/passwd")});
        local.performActivity();
        QCOMPARE(opened.size(), 1);
    }

    void chromeAddresses_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QString>("chrome");
        QTest::newRow("http") << QUrl("http://a.example.test/p") << "googlechrome://a.example.test/p";
        QTest::newRow("https keeps query and fragment")
            << QUrl("https://a.example.test/p?q=%E4%B8%AD&x=1#frag")
            << "googlechromes://a.example.test/p?q=%E4%B8%AD&x=1#frag";
        QTest::newRow("ftp") << QUrl("ftp://a.example.test/f") << "";
        QTest::newRow("upper-case scheme is lowered by the URL")
            << QUrl("HTTP://a.example.test/") << "googlechrome://a.example.test/";
    }

    void chromeAddresses()
    {
        QFETCH(QUrl, page);
        QFETCH(QString, chrome);
        // Full encoding keeps %E4%B8%AD as written; the default form would decode it into a
        // character and miss the expected text.
        QCOMPARE(KTActivityChrome::chromeURL(page).toString(QUrl::FullyEncoded), chrome);
    }
};
KT_TEST(KTWebViewControllerIconsTest)

#include "tst_KTWebViewControllerIcons.moc"
