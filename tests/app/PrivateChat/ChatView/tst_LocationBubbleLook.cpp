#include "ChatViewsSupport.h"
#include "kit/ui/Label.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QTest>

using namespace kt::test;

namespace {

// Relative luminance (WCAG) of a colour.
double luminance(QColor c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

// The place name is white on our map picture: what lies under it must be dark enough to
// read it (a contrast of 4.5 to 1 at least, the usual rule for text), on either side.
class TestLocationBubbleLook : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;

private slots:
    void init() { app = std::make_unique<AppFixture>(); }
    void cleanup() { app.reset(); }

    void placeNameIsReadable_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("sent") << true;
        QTest::newRow("received") << false;
    }
    void placeNameIsReadable()
    {
        QFETCH(bool, own);
        auto model = chatModel(4, own);
        model->address = QStringLiteral("上海市黄浦区人民大道");
        EMChatLocationBubbleView bubble;
        bubble.setModel(model);
        bubble.sizeToFit();
        bubble.layoutSubviews();
        kit::Label* name = bubble.addressLabel();
        QCOMPARE(name->textColor(), QColor(Qt::white));
        // The picture under the label, without the label's own pixels.
        name->hide();
        const QImage shown = bubble.grab().toImage();
        const QRect under = QRectF(name->mapTo(&bubble, QPointF(0, 0)), name->frame().size()).toRect();
        double brightest = 0;
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x)
                brightest = std::max(brightest, luminance(shown.pixelColor(x, y)));
        const double contrast = 1.05 / (brightest + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("contrast %1").arg(contrast)));
    }
};
KT_TEST(TestLocationBubbleLook)

#include "tst_LocationBubbleLook.moc"
