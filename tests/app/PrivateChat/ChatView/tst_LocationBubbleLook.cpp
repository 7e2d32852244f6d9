#include "ChatViewsSupport.h"
#include "kit/ui/Label.h"
#include "support/AppFixture.h"
#include "support/TestContrast.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QTest>

using namespace kt::test;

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
        double least = 21;
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x)
                least = std::min(least, contrastRatio(Qt::white, shown.pixelColor(x, y)));
        QVERIFY2(least >= 4.5, qPrintable(QStringLiteral("contrast %1").arg(least)));
    }
};
KT_TEST(TestLocationBubbleLook)

#include "tst_LocationBubbleLook.moc"
