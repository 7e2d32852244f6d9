/*
 * Checks the layout of the shop's headers, cells, alert and order form at two screen widths, and
 * the pay-way buttons of the order header. The frame test builds the views one after another,
 * collects pairs of actual and expected rectangles, and compares them in one loop at the end. The
 * screen size is set first because the expected values follow from it. The button test fires touch
 * events directly and records what the callback is told.
 */
#include "Shop/KTChangeAddressAlertView.h"
#include "Shop/KTGetPackageCell.h"
#include "Shop/KTMyIndentCell.h"
#include "Shop/KTPacageHeaderView.h"
#include "Shop/KTPayForOrder.h"
#include "Shop/KTWriteOrderCell.h"
#include "Shop/KTWriteOrderHeaderView.h"
#include "kit/ui/Screen.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

namespace {

// Compares edge by edge with a tolerance of 0.01, since thirds and scaled values such as 100.0 / 3
// need not come out bit for bit equal.
bool near(const QRectF& a, const QRectF& b)
{
    auto eq = [](double x, double y) { return std::abs(x - y) < 0.01; };
    return eq(a.x(), b.x()) && eq(a.y(), b.y()) && eq(a.width(), b.width()) && eq(a.height(), b.height());
}

// A view's frame in `root`'s coordinates.
QRectF in(const QWidget* root, const kit::View* view)
{
    // A frame is relative to the view's parent, so a nested view is shifted by its parent's origin
    // in root. The view has to lie somewhere under root, because mapTo needs an ancestor.
    const QPointF origin =
        view->parentWidget() == root ? QPointF() : QPointF(view->parentWidget()->mapTo(root, QPoint()));
    return view->frame().translated(origin);
}

}  // namespace

class TestShopViews : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;

private slots:
    void init() { env = std::make_unique<CommerceEnvironment>(); }
    void cleanup()
    {
        kit::Screen::mainScreen().reset();
        env.reset();
    }

    // The frames the layout rules compute, at 320 and 375 points wide (s = W / 320).
    void frames_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("320") << 320.0;
        QTest::newRow("375") << 375.0;
    }
    void frames()
    {
        QFETCH(double, width);
        kit::Screen::mainScreen().setSize(QSizeF(width, width == 320 ? 568 : 667));
        const double W = width, H = kit::Screen::mainScreen().bounds().height(), s = W / 320;
        // Each pair holds the actual frame first and the expected one second, copied when it is
        // added. A failure names the pair by its position, counted from 0: the header fills 0 to
        // 3, the package row 4 and 5, and so on down the function.
        QList<QPair<QRectF, QRectF>> checks;

        KTPacageHeaderView header(QRectF(0, 0, W, 150), "南门", "13800138000", "x");
        const double title = (W - 30) / 4 * 1.2;
        // At 320 points title is 290 / 4 * 1.2 = 87, so the address starts at 10 + 87 + 5 = 102.
        // The update button is centred in a 50-point row that starts at 100: 25/3 above, 100/3 of
        // button, 25/3 below.
        checks << qMakePair(header.phoneNumber()->frame(), QRectF(10, 50, title, 50))
               << qMakePair(header.addressLabel()->frame(),
                            QRectF(10 + title + 5 * s, 0, (W - 30) / 3 * 1.5, 50))
               << qMakePair(header.payForFrendsButton()->frame(),
                            QRectF(10 + title + 5 * s + (W - 30) / 2, 60, (W - 30) / 4 - 5 * s, 30))
               << qMakePair(header.updateButton()->frame(),
                            QRectF(10 + title + 5 * s + 130, 100 + 25.0 / 3, 100.0 / 3, 100.0 / 3));
        QCOMPARE(header.internetTime()->text(), QString("尚未购买上网套餐"));

        KTGetPackageCell row(kit::TableViewCell::StyleDefault, "cellID");
        checks << qMakePair(row.middleLable()->frame(), QRectF(120 * s, 0, 70 * s, 44))
               << qMakePair(row.buyButton()->frame(), QRectF(W - 50 * s, 0, 40 * s, 44));

        kit::View container(QRectF(0, 0, W, H - 64));
        auto* full = new KTChangeAddressAlertView(container.frame(), "更换购买地址");
        full->setDataAry({"南门", QJsonObject{{"count", 0}}});
        full->show(&container, 1);
        // The box starts at a fifth of the whole screen height H, not of the container's H - 64:
        // 113.6 when H is 568.
        checks << qMakePair(full->backView()->frame(), QRectF(30 * s, H / 5, W - 60 * s, 230 * s))
               << qMakePair(full->table()->frame(), QRectF(0, 40 * s, W - 60 * s, 150 * s));
        auto* compact = new KTChangeAddressAlertView(container.frame(), "更换购买地址");
        compact->setDataAry({"南门"});
        compact->show(&container, 2);
        // The compact box is centred 32 points above the middle of the container. At 320 points it
        // is 80 + 60 = 140 high, so its top is 252 - 32 - 70 = 150.
        const double boxHeight = 80 * s + 60;
        checks << qMakePair(compact->backView()->frame(),
                            QRectF(30 * s, (H - 64) / 2 - 32 - boxHeight / 2, W - 60 * s, boxHeight));

        KTWriteOrderHeaderView order(QRectF(0, 0, W, 312 * s), "", "", "", "13800138000", "");
        // The pay buttons sit in three columns of W / 3, each button W / 6 wide with W / 12 on
        // either side, which puts the middle one's centre at W / 2.
        checks << qMakePair(order.oneView()->frame(), QRectF(0, 122 * s, W, 42 * s))
               << qMakePair(order.twoView()->frame(), QRectF(0, 174 * s, W, 128 * s))
               << qMakePair(order.uniconPayBtn()->frame(), QRectF(W / 12 + W / 3, 50 * s + 2, W / 6, 66 * s));
        KTWriteOrderCell address(kit::TableViewCell::StyleDefault, "", {});
        checks << qMakePair(in(&address, address.sectionHeaderLabel()),
                            QRectF(10 * s, 40 * s + 1, W - 10 * s, 40 * s));
        // The note is read whole, at the screen's own width too.
        QVERIFY2(!address.sectionHeaderLabel()->isTruncated(), qPrintable(QString::number(W)));

        KTMyIndentButtonCell unpaid(kit::TableViewCell::StyleDefault, "cell1");
        // Cancel and pay are each W / 5 wide with 20 points between them; at 320 points they cover
        // 162 to 226 and 246 to 310.
        checks << qMakePair(unpaid.middleLine()->frame(), QRectF(0, 156 * s, W, 1))
               << qMakePair(unpaid.paymodeImageView()->frame(),
                            QRectF(W - 20 * s, 166 * s + 1, 15 * s, 15 * s))
               << qMakePair(unpaid.cancelBtn()->frame(),
                            QRectF(W - 30 - 2 * W / 5, 191 * s + 8.5, W / 5, 25 * s))
               << qMakePair(unpaid.payBtn()->frame(), QRectF(W - 10 - W / 5, 191 * s + 8.5, W / 5, 25 * s));
        KTMyIndentCell paid(kit::TableViewCell::StyleDefault, "cell2");
        checks << qMakePair(paid.indentChannelName()->frame(), QRectF(10, 126 * s, W, 30 * s));
        QVERIFY(!paid.cancelBtn() && !paid.payBtn());

        KTPayForOrder form;
        checks << qMakePair(form.footerButton()->frame(),
                            QRectF(W - W / 4 - 10 * s, 49.0 / 6, W / 4, 49 * 2.0 / 3));

        for (int i = 0; i < checks.size(); ++i)
            QVERIFY2(near(checks[i].first, checks[i].second),
                     qPrintable(QStringLiteral("check %1: %2,%3 %4x%5")
                                    .arg(i)
                                    .arg(checks[i].first.x())
                                    .arg(checks[i].first.y())
                                    .arg(checks[i].first.width())
                                    .arg(checks[i].first.height())));
    }

    void payWayButtons()
    {
        KTWriteOrderHeaderView header(QRectF(0, 0, 320, 312), "", "", "", "", "weixinpay");
        QList<int> told;
        header.setCallBack([&told](int number) { told << number; });
        auto selected = [&header] {
            return QList<bool>{header.aliPayBtn()->isSelected(), header.uniconPayBtn()->isSelected(),
                               header.weChatPayBtn()->isSelected()};
        };
        // Alipay first, whatever pay way was given.
        QCOMPARE(selected(), (QList<bool>{true, false, false}));
        QCOMPARE(header.weChatPayBtn()->tag(), 3533);
        // The second touch on the same button leaves the selection as it was but still calls back,
        // which is why told holds 3 twice. The callback gets a small number, 3 or 2 here, and not
        // the tag 3533.
        header.weChatPayBtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        header.weChatPayBtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(selected(), (QList<bool>{false, false, true}));
        header.uniconPayBtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(selected(), (QList<bool>{false, true, false}));
        QCOMPARE(told, (QList<int>{3, 3, 2}));
    }
};

KT_TEST(TestShopViews)
#include "tst_ShopViews.moc"
