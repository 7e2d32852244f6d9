/*
 * Exercises the recharge grid, which sorts offers into six fixed slots, and the pop-up that asks
 * how to pay. Offers go in as JSON, the helpers idle and offered read the state of a slot back
 * from its button and labels, and taps reach recording delegates whose lists are compared with the
 * expected reports. The frame tests recompute the layout from the screen width, so a layout change
 * has to be made in their formulas too.
 */
#include "Common/KTStyle.h"
#include "Shop/KTRechargeAmount.h"
#include "Shop/KTSelectPayTypeView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

namespace {

// One call to the amount delegate. Qt compares a null QString as equal to an empty one, so isNull
// keeps the difference: index 0 is for goodID, index 1 for discountPrice. payType stays empty, as
// this delegate is not given one.
struct Report {
    QString goodID, originalPrice, discountPrice, payType;
    bool isNull[2] = {};
};

struct AmountDelegate : KTRechargeAmountDelegate {
    QList<Report> reports;
    void KTRechargeAmountWithGoodID(const QString& goodID, const QString& originalPrice,
                                    const QString& discountPrice) override
    {
        Report r{goodID, originalPrice, discountPrice, {}};
        r.isNull[0] = goodID.isNull();
        r.isNull[1] = discountPrice.isNull();
        reports << r;
    }
};

struct PayDelegate : KTSelectPayTypeViewDelegate {
    QList<QStringList> reports;
    void KTSelectPayTypeViewWithGoodID(const QString& goodID, const QString& originalPrice,
                                       const QString& discountPrice, const QString& payType) override
    {
        reports << QStringList{goodID, originalPrice, discountPrice, payType};
    }
};

// Builds one offer as the grid receives it. An undefined argument leaves its key out, whereas
// QJsonValue::Null is written as a JSON null, so the two cases can be tested apart. Numbers and
// strings go in as given.
QJsonObject offer(const QJsonValue& face, const QJsonValue& sale, const QJsonValue& id)
{
    QJsonObject o;
    if (!face.isUndefined())
        o.insert("price_original", face);
    if (!sale.isUndefined())
        o.insert("price_discount", sale);
    if (!id.isUndefined())
        o.insert("id", id);
    return o;
}

}  // namespace

class TestRechargeViews : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;

    // An idle slot shows its own face value as the button title. Its two labels are hidden but may
    // still hold a text, so tests on hidden labels read leftovers.
    static bool idle(KTRechargeAmount& grid, int k)
    {
        return !grid.button(k)->isEnabled() &&
               grid.button(k)->titleForState(kit::ControlStateNormal) ==
                   KTRechargeAmount::originalPriceWithIndex(k) &&
               grid.button(k)->borderColor() == kit::Color::lightGray() && grid.amountLabel(k)->isHidden() &&
               grid.priceLabel(k)->isHidden();
    }
    static bool offered(KTRechargeAmount& grid, int k)
    {
        return grid.button(k)->isEnabled() &&
               grid.button(k)->titleForState(kit::ControlStateNormal).isEmpty() &&
               grid.button(k)->borderColor() == KTStyle::green() && !grid.amountLabel(k)->isHidden() &&
               grid.amountLabel(k)->textColor() == KTStyle::green() && !grid.priceLabel(k)->isHidden() &&
               grid.priceLabel(k)->textColor() == KTStyle::green();
    }

private slots:
    void init() { env = std::make_unique<CommerceEnvironment>(); }
    void cleanup()
    {
        // popUpFrames changes the size of the shared main screen. Without this reset a later test
        // that counts on 320 points could be laid out for 375.
        kit::Screen::mainScreen().reset();
        env.reset();
    }

    // --- the amount grid ---

    void gridStartsIdleAndTakesNoTap()
    {
        KTRechargeAmount grid;
        AmountDelegate delegate;
        grid.setDelegate(&delegate);
        const QStringList faces = {"20元", "30元", "50元", "100元", "200元", "300元"};
        for (int k = 0; k < 6; ++k) {
            QVERIFY(idle(grid, k));
            QCOMPARE(grid.button(k)->titleForState(kit::ControlStateNormal), faces[k]);
            QCOMPARE(grid.priceLabel(k)->text(), "售价" + faces[k]);
        }
        // A disabled button is not tapped; the grid is 2h + 16 high below the caption.
        QVERIFY(!grid.button(0)->isEnabled());
        // The 48 points are two side margins of 8 and two gaps of 16. At 320 wide, w is 272 / 3,
        // about 90.67, and h about 56.21, so the grid is about 128.43 high.
        const double w = (320 - 48) / 3.0, h = 0.62 * w;
        QCOMPARE(grid.frame(), QRectF(0, 85, 320, 2 * h + 16));
        QCOMPARE(grid.button(4)->frame(), QRectF(8 + w + 16, h + 16, w, h));
    }

    // Where an offer lands and what its slot shows and reports.
    void offerSlots_data()
    {
        // The rows show that slots 1 to 5 start at the faces 30, 50, 100, 200 and 300. An offer
        // there is labelled and reported with the slot's face, so 45 becomes 30 and 500 becomes
        // 300. Slot 0 takes what is below 30 and uses the offer's own face, rounded to a whole
        // number.
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("reportedFace");
        QTest::addColumn<QString>("reportedId");  // "<nil>" for none
        QTest::addColumn<QString>("reportedSale");
        QTest::newRow("30") << offer(30, "29.8", "a") << 1 << "30元"
                            << "售价29.8元"
                            << "30"
                            << "a"
                            << "29.8";
        QTest::newRow("50") << offer("50", 49.5, "b") << 2 << "50元"
                            << "售价49.5元"
                            << "50"
                            << "b"
                            << "49.5";
        QTest::newRow("100") << offer("100", "98", "c") << 3 << "100元"
                             << "售价98元"
                             << "100"
                             << "c"
                             << "98";
        // The text 200.00 is read as a number and reported as 200, and the numeric id 7 arrives as
        // a string.
        QTest::newRow("200") << offer("200.00", "196", 7) << 4 << "200元"
                             << "售价196元"
                             << "200"
                             << "7"
                             << "196";
        QTest::newRow("300") << offer("300", "294", "e") << 5 << "300元"
                             << "售价294元"
                             << "300"
                             << "e"
                             << "294";
        QTest::newRow("beyond 300") << offer("500", "490", "f") << 5 << "300元"
                                    << "售价490元"
                                    << "300"
                                    << "f"
                                    << "490";
        QTest::newRow("45 between bands") << offer("45", "44", "g") << 1 << "30元"
                                          << "售价44元"
                                          << "30"
                                          << "g"
                                          << "44";
        // The slot is chosen before rounding: 29.999999999 is below 30 and stays in slot 0,
        // although its label then reads 30元.
        QTest::newRow("just under 30") << offer("29.999999999", "29", "h") << 0 << "30元"
                                       << "售价29元"
                                       << "30"
                                       << "h"
                                       << "29";
        QTest::newRow("decimal face 9.6") << offer("9.6", "9.5", "i") << 0 << "10元"
                                          << "售价9.5元"
                                          << "10"
                                          << "i"
                                          << "9.5";
        // 12.5 lies exactly between two whole numbers and goes to the even one. Rounding halves up
        // would give 13.
        QTest::newRow("half to even") << offer("12.5", "12", "j") << 0 << "12元"
                                      << "售价12元"
                                      << "12"
                                      << "j"
                                      << "12";
        QTest::newRow("missing face") << offer(kMissing, "1", "k") << 0 << "0元"
                                      << "售价1元"
                                      << "0"
                                      << "k"
                                      << "1";
        QTest::newRow("text face") << offer("abc", "1", "l") << 0 << "0元"
                                   << "售价1元"
                                   << "0"
                                   << "l"
                                   << "1";
        QTest::newRow("missing id") << offer("50", "49", kMissing) << 2 << "50元"
                                    << "售价49元"
                                    << "50"
                                    << "<nil>"
                                    << "49";
        QTest::newRow("null id") << offer("50", "49", QJsonValue::Null) << 2 << "50元"
                                 << "售价49元"
                                 << "50"
                                 << "<nil>"
                                 << "49";
        QTest::newRow("missing sale price") << offer("100", kMissing, "m") << 3 << "100元"
                                            << "售价(null)元"
                                            << "100"
                                            << "m"
                                            << "<nil>";
        // 262144 is 2 to the power 18, where neighbouring single-precision floats are 1/32 apart.
        // A price held in a float would lose the final .01, and so would one printed with six
        // significant digits.
        QTest::newRow("large sale price") << offer("300", "262144.01", "n") << 5 << "300元"
                                          << "售价262144.01元"
                                          << "300"
                                          << "n"
                                          << "262144.01";
    }
    void offerSlots()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(int, slot);
        QFETCH(QString, amount);
        QFETCH(QString, price);
        QFETCH(QString, reportedFace);
        QFETCH(QString, reportedId);
        QFETCH(QString, reportedSale);
        KTRechargeAmount grid;
        AmountDelegate delegate;
        grid.setDelegate(&delegate);
        grid.settingAmountInfoWithArray({offer});
        // The other five slots are checked as well, so an offer that also lit a neighbour would
        // fail, with the slot number as the message.
        for (int k = 0; k < 6; ++k)
            QVERIFY2(k == slot ? offered(grid, k) : idle(grid, k), qPrintable(QString::number(k)));
        QCOMPARE(grid.amountLabel(slot)->text(), amount);
        QCOMPARE(grid.priceLabel(slot)->text(), price);
        tap(grid.button(slot));
        QCOMPARE(delegate.reports.size(), 1);
        const Report r = delegate.reports.first();
        QCOMPARE(r.originalPrice, reportedFace);
        QCOMPARE(r.isNull[0] ? QString("<nil>") : r.goodID, reportedId);
        QCOMPARE(r.isNull[1] ? QString("<nil>") : r.discountPrice, reportedSale);
        // The look does not change on a tap.
        QVERIFY(offered(grid, slot));
    }

    void gridListsAndReset()
    {
        KTRechargeAmount grid;
        AmountDelegate delegate;
        grid.setDelegate(&delegate);
        // Two offers in slot 0: the later one shows and a tap reaches it; both ids stay.
        grid.settingAmountInfoWithArray({offer("10", "9.9", "ten"), QJsonValue("not an offer"), QJsonArray{},
                                         offer("9.6", "9.5", "nine"), offer("50", "49", "fifty")});
        // The string and the empty array are skipped. Both 10 and 9.6 are labelled 10元, so the
        // price label has to show which offer won.
        QCOMPARE(grid.amountLabel(0)->text(), QString("10元"));
        QCOMPARE(grid.priceLabel(0)->text(), QString("售价9.5元"));
        // Ids are keyed by the rounded face. 9.6 rounds to 10 and replaces the id stored for the
        // first offer, and 50 adds the second key, hence a size of 2.
        QCOMPARE(grid.orderID().value("10"), QString("nine"));
        QCOMPARE(grid.orderID().size(), 2);
        QVERIFY(offered(grid, 2));
        // An empty list changes nothing; a second list leaves the first list's slots offered.
        grid.settingAmountInfoWithArray({});
        QVERIFY(offered(grid, 0) && offered(grid, 2));
        grid.settingAmountInfoWithArray({offer("100", "98", "hundred")});
        QVERIFY(offered(grid, 0) && offered(grid, 2) && offered(grid, 3));
        QCOMPARE(grid.orderID().size(), 3);
        // Reset: all idle, ids gone, the texts kept.
        grid.initSettingAmount();
        for (int k = 0; k < 6; ++k)
            QVERIFY(idle(grid, k));
        QVERIFY(grid.orderID().isEmpty());
        QCOMPARE(grid.priceLabel(0)->text(), QString("售价9.5元"));
        QCOMPARE(grid.amountLabel(0)->textColor(), kit::Color::lightGray());
        // No delegate: a tap does nothing.
        grid.settingAmountInfoWithArray({offer("30", "29", "x")});
        grid.setDelegate(nullptr);
        tap(grid.button(1));
        QCOMPARE(delegate.reports.size(), 0);
    }

    // --- the pay-type pop-up ---

    void popUpChoiceAndReport()
    {
        KTSelectPayTypeView pop;
        PayDelegate delegate;
        pop.setDelegate(&delegate);
        pop.setGoodID("g-1");
        pop.setOriginalPrice("30");
        pop.setDiscountPrice("29.8");
        pop.setRechargeNumber("13912345678");
        QVERIFY(pop.aliPayBtn()->isSelected());
        QVERIFY(!pop.uniconPayBtn()->isSelected() && !pop.weichatPayBtn()->isSelected());
        QCOMPARE(pop.payType(), QString("alipay"));

        // The first showing: over the window, the card fades in, the content line written.
        pop.show();
        QCOMPARE(pop.parentWidget(), static_cast<QWidget*>(env->window.get()));
        QCOMPARE(pop.frame(), env->window->bounds());
        // The alpha is already 1.0 when the fade begins; presentationAlpha follows the animation
        // and is read after half a second on the virtual clock.
        QCOMPARE(pop.BGView()->alpha(), 1.0);
        QCOMPARE(pop.contentLabel()->text(), QString("为13912345678充值30话费"));
        env->advance(0.5);
        QCOMPARE(pop.BGView()->presentationAlpha(), 1.0);
        tap(pop.goPayBtn());
        QVERIFY(!pop.parentWidget());
        QCOMPARE(delegate.reports, (QList<QStringList>{{"g-1", "30", "29.8", "alipay"}}));

        // WeChat Pay chosen, then closed by touches off the buttons: no report, choice kept.
        pop.show();
        tap(pop.weichatPayBtn());
        tap(pop.weichatPayBtn());  // the selected one again changes nothing
        QVERIFY(pop.weichatPayBtn()->isSelected() && !pop.aliPayBtn()->isSelected());
        // The first pass finds the pop-up open, and each later pass has to reopen it because the
        // touch before closed it. The point (2, 2) is in the target's own coordinates and keeps
        // clear of the buttons.
        for (QWidget* target : std::initializer_list<QWidget*>{pop.contentLabel(), pop.BGView(), &pop}) {
            if (!pop.parentWidget())
                pop.show();
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY(!pop.parentWidget());
        }
        QCOMPARE(delegate.reports.size(), 1);
        // Setting the price while the pop-up is closed is enough: the content line is written
        // again on show, so its 30 becomes 50.
        pop.setOriginalPrice("50");
        pop.show();
        QCOMPARE(pop.contentLabel()->text(), QString("为13912345678充值50话费"));
        QVERIFY(pop.weichatPayBtn()->isSelected());
        tap(pop.uniconPayBtn());
        QCOMPARE(pop.payType(), QString("unionpay"));
        tap(pop.weichatPayBtn());
        tap(pop.goPayBtn());
        QCOMPARE(delegate.reports.last(), (QStringList{"g-1", "50", "29.8", "weixinpay"}));
    }

    void popUpFrames_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("320") << 320.0;
        QTest::newRow("375") << 375.0;
    }
    void popUpFrames()
    {
        QFETCH(double, width);
        // The size has to be in place before the views are built, as their frames are read right
        // after construction.
        kit::Screen::mainScreen().setSize(QSizeF(width, width == 320 ? 568 : 667));
        const double k = width / 320, card = width - 40;
        KTSelectPayTypeView pop;
        QCOMPARE(pop.BGView()->frame().size(), QSizeF(card, 210 * k));
        QCOMPARE(pop.titleLabel()->frame(), QRectF(0, 0, card, 45 * k));
        QCOMPARE(pop.lineView()->frame(), QRectF(20, 45 * k, card - 40, 1));
        QCOMPARE(pop.contentLabel()->frame(), QRectF(0, 45 * k + 1, card, 40 * k));
        const double g = (card - 3 * 53 * k) / 4, top = 85 * k + 1;
        QCOMPARE(pop.aliPayBtn()->frame(), QRectF(g, top, 53 * k, 66 * k));
        QCOMPARE(pop.uniconPayBtn()->frame(), QRectF(2 * g + 53 * k, top, 53 * k, 66 * k));
        QCOMPARE(pop.weichatPayBtn()->frame(), QRectF(3 * g + 106 * k, top, 53 * k, 66 * k));
        // The pay button runs from the left edge of the first pay-type button to the right edge of
        // the last, 280 - 60.5 = 219.5 wide at 320 points.
        QCOMPARE(pop.goPayBtn()->frame(), QRectF(g, top + 66 * k + 15 * k, card - 2 * g, 30 * k));
        KTRechargeAmount grid;
        const double w = (width - 48) / 3, h = 0.62 * w;
        QCOMPARE(grid.button(5)->frame(), QRectF(8 + 2 * (w + 16), h + 16, w, h));
        // The price label is placed relative to its own button, hence the x of 0; it starts at 55%
        // of the height and ends at 80%.
        QCOMPARE(grid.priceLabel(5)->frame(), QRectF(0, 11 * h / 20, w, h / 4));
    }
};

KT_TEST(TestRechargeViews)
#include "tst_RechargeViews.moc"
