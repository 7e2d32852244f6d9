/*
 * Covers the two forms of the alert view: a dialog with a title, a text and one or two buttons,
 * and a short notice that closes by itself. A dialog reports presses to its delegate and stays
 * until it is removed, while a notice fades in, runs a block and leaves. The layout tests build
 * views without a window and read their frames; the helper tests go through free functions that
 * place a dialog on the last window. Fades and timers follow a virtual clock and deletions wait
 * for posted events, so a test has to move each of them on itself.
 */
#include "Common/KTAlertView.h"
#include "Common/KTDisplayAlert.h"

#include "kit/core/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMetrics.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"
#include "support/TestTurns.h"

#include <QPointer>
#include <QTest>
#include <memory>

namespace {

class Recorder : public QObject, public KTAlertViewDelegate {
public:
    void KTAlertView_withButtonIndex(KTAlertView* alert, int index) override
    {
        presses << qMakePair(alert->tag(), index);
        // Takes the dialog away from inside its own callback, while the press is still being
        // handled, so the view has to outlive this call.
        if (closeOnPress)
            alert->removeFromSuperview();
    }
    QList<QPair<int, int>> presses;
    bool closeOnPress = false;
};

// Dialogs on the window, newest last.
QList<KTAlertView*> dialogsOn(kit::Window& window)
{
    return window.findChildren<KTAlertView*>(QString(), Qt::FindDirectChildrenOnly);
}

void tap(kit::Button* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

}  // namespace

class TestKTAlertView : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kit::Screen::mainScreen().reset(); }

    void dialogLayout_data()
    {
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("twoButtons");
        QTest::addColumn<QRectF>("cancelFrame");
        QTest::addColumn<double>("boxHeight");
        // The confirm title decides the layout. Two characters give it a button of its own; one or
        // none leave cancel alone, widened from 100 to 230. These texts take the least height of
        // 60, so the buttons start at 41 + 60 = 101 and the box is 60 + 85 = 145 high.
        QTest::newRow("two buttons") << "确定"
                                     << "是否退出登录？" << true << QRectF(20, 101, 100, 35) << 145.0;
        QTest::newRow("one-character confirm") << "好"
                                               << "" << false << QRectF(20, 101, 230, 35) << 145.0;
        QTest::newRow("no confirm, no text") << ""
                                             << "" << false << QRectF(20, 101, 230, 35) << 145.0;
    }
    void dialogLayout()
    {
        QFETCH(QString, confirm);
        QFETCH(QString, content);
        QFETCH(bool, twoButtons);
        QFETCH(QRectF, cancelFrame);
        QFETCH(double, boxHeight);
        KTAlertView alert("提示", "取消", confirm, content);
        QCOMPARE(alert.frame(), kit::Screen::mainScreen().bounds());
        QCOMPARE(alert.alertViewBG()->frame().size(), QSizeF(260, boxHeight));
        QCOMPARE(alert.alertViewBG()->center(), alert.bounds().center());
        QCOMPARE(alert.alertViewTitle()->frame(), QRectF(0, 0, 260, 40));
        QCOMPARE(alert.alertLine()->frame(), QRectF(20, 40, 220, 1));
        QCOMPARE(alert.alertViewTitle()->text(), QString("提示"));
        QCOMPARE(alert.alertViewContentText()->text(), content);
        QCOMPARE(alert.cancelButton()->titleForState(kit::ControlStateNormal), QString("取消"));
        QCOMPARE(alert.cancelButton()->frame(), cancelFrame);
        QCOMPARE(alert.cancelButton()->tag(), 8000);
        // The confirm button exists in both layouts; its parent tells whether it was put into the
        // box.
        const bool confirmShown = alert.confirmButton()->parentWidget() == alert.alertViewBG();
        QCOMPARE(confirmShown, twoButtons);
        if (twoButtons) {
            QCOMPARE(alert.confirmButton()->frame(), QRectF(140, 101, 100, 35));
            QCOMPARE(alert.confirmButton()->tag(), 8001);
            QCOMPARE(alert.confirmButton()->titleForState(kit::ControlStateNormal), confirm);
            // Side by side, confirm carries the theme colour and cancel is grey with white
            // letters. A lone cancel takes the theme colour for its border and title instead.
            QCOMPARE(alert.confirmButton()->backgroundColor(), KTAlertView::themeColor());
            QCOMPARE(alert.cancelButton()->backgroundColor(), KTAlertView::greyButtonColor());
            QCOMPARE(alert.cancelButton()->titleColorForState(kit::ControlStateNormal), QColor(Qt::white));
        } else {
            QCOMPARE(alert.cancelButton()->borderColor(), KTAlertView::themeColor());
            QCOMPARE(alert.cancelButton()->titleColorForState(kit::ControlStateNormal),
                     KTAlertView::themeColor());
        }
    }

    void longTextGrowsTheBoxWithoutLimit()
    {
        const QString text = QString("网络连接失败，请稍后重试。").repeated(20);
        // Measured again here with the text's own font size and width: the box is 260 wide and
        // leaves 20 on either side, which gives 220. The view adds 30 to the result.
        const double measured =
            kit::TextMetrics::boundingRect(text, kit::Font::systemFontOfSize(16), 220).height();
        const double h = KTAlertView::heightForCellWithContentText(text);
        QCOMPARE(h, measured + 30);
        // Checks the sample itself: twenty repeats must come out far above the minimum of 60, or
        // the growth would not be tested.
        QVERIFY(h > 200);
        KTAlertView alert("提示", "取消", "确定", text);
        // The 85 around the text are 41 for the title and its line, 35 for the buttons and 9 below
        // them.
        QCOMPARE(alert.alertViewBG()->frame().height(), h + 85);
        QCOMPARE(alert.alertViewContentText()->frame(), QRectF(20, 41, 220, h));
        QCOMPARE(alert.cancelButton()->frame().top(), 41 + h);
        // 60 is the least height, and it holds for a null text too.
        QCOMPARE(KTAlertView::heightForCellWithContentText("短"), 60.0);
        QCOMPARE(KTAlertView::heightForCellWithContentText(QString()), 60.0);
    }

    void fontsFollowTheScreenWidth_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QList<double>>("sizes");  // title, text, buttons, notice text
        // On the 375 wide screen each size is one point larger: 18, 16, 17 and 16 become 19, 17,
        // 18 and 17.
        QTest::newRow("320 wide") << kit::Screen::kSize40 << QList<double>{18, 16, 17, 16};
        QTest::newRow("375 wide") << kit::Screen::kSize47 << QList<double>{19, 17, 18, 17};
    }
    void fontsFollowTheScreenWidth()
    {
        QFETCH(QSizeF, screen);
        QFETCH(QList<double>, sizes);
        // Set before the views are built, so that they are made for this screen.
        kit::Screen::mainScreen().setSize(screen);
        KTAlertView alert("提示", "取消", "确定", "内容");
        // The frame stays 320 wide in both rows, so the notice's font is seen to follow the screen
        // and not the frame it is given.
        KTAlertView notice(QRectF(0, 0, 320, 504), "已举报", 0);
        QCOMPARE(kit::Font::pointSize(alert.alertViewTitle()->font()), sizes[0]);
        QCOMPARE(kit::Font::pointSize(alert.alertViewContentText()->font()), sizes[1]);
        QCOMPARE(kit::Font::pointSize(alert.cancelButton()->titleLabel()->font()), sizes[2]);
        QCOMPARE(kit::Font::pointSize(alert.confirmButton()->titleLabel()->font()), sizes[2]);
        QCOMPARE(kit::Font::pointSize(notice.remindercontentText()->font()), sizes[3]);
    }

    void buttonsReportTheirIndexAndTheDialogStays()
    {
        kit::VirtualClock clock;
        kit::Window window;
        window.makeKeyAndVisible();
        Recorder delegate;
        KTAlertWithMessageTwoButtonDelegateTag("确定删除？", "取消", "删除", &delegate, 7);
        QCOMPARE(dialogsOn(window).size(), 1);
        KTAlertView* alert = dialogsOn(window).first();
        clock.advance(0.5);
        tap(alert->cancelButton());
        tap(alert->confirmButton());
        tap(alert->confirmButton());
        // Cancel reports 0 and confirm 1, each with the dialog's tag. The second press on confirm
        // is reported again, since a dialog that stays open goes on taking presses.
        QCOMPARE(delegate.presses, (QList<QPair<int, int>>{{7, 0}, {7, 1}, {7, 1}}));
        QCOMPARE(dialogsOn(window).size(), 1);

        // The usual handler closes the dialog it was given.
        QPointer<KTAlertView> gone(alert);
        delegate.closeOnPress = true;
        tap(alert->confirmButton());
        QVERIFY(dialogsOn(window).isEmpty());
        // Deferred deletions are left out of a plain sendPostedEvents() and have to be asked for
        // by type. Without this line the object could still be alive at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
    }

    // Covers both ways of having no delegate: one that was deleted after the dialog opened, and
    // null from the start. The presses must do no harm and must leave both dialogs open.
    void pressesWithoutADelegateDoNothing()
    {
        kit::VirtualClock clock;
        kit::Window window;
        window.makeKeyAndVisible();
        auto* delegate = new Recorder;
        KTAlertWithTitleMessageTwoButtonDelegateTag("标题", "内容", "取消", "确定", delegate, 1);
        KTAlertWithMessage("没有代理", nullptr);
        const auto alerts = dialogsOn(window);
        QCOMPARE(alerts.size(), 2);
        delete delegate;  // the screen that opened it has closed
        tap(alerts[0]->cancelButton());
        tap(alerts[0]->confirmButton());
        tap(alerts[1]->cancelButton());
        QCOMPARE(dialogsOn(window).size(), 2);
    }

    void helpersFillInTheirDefaults_data()
    {
        QTest::addColumn<int>("helper");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("tag");
        // "helper" selects a case of the switch below. Where a helper has no parameter for a
        // column, the row holds what it must fill in by itself: the title "温馨提示", the button
        // "我知道了" or the tag 12345. An empty confirm means that the dialog has one button.
        QTest::newRow("KTAlertWithMessage") << 0 << "温馨提示"
                                            << "我知道了"
                                            << "" << 12345;
        QTest::newRow("KTAlertWithMessageCancelButton") << 1 << "温馨提示"
                                                        << "好的"
                                                        << "" << 12345;
        QTest::newRow("KTAlertWithMessageCancelButtonDelegateTag") << 2 << "温馨提示"
                                                                   << "好的"
                                                                   << "" << 3;
        QTest::newRow("KTAlertWithMessageTwoButtonDelegateTag") << 3 << "温馨提示"
                                                                << "取消"
                                                                << "确定" << 4;
        QTest::newRow("KTAlertWithTitleMessageTwoButtonDelegateTag") << 4 << "标题"
                                                                     << "取消"
                                                                     << "确定" << 5;
        QTest::newRow("KTAlertWithTitle_Message_OneButon") << 5 << "标题"
                                                           << "关闭"
                                                           << "" << 6;
        QTest::newRow("KTAlertWithTitle_Message_TwoButton") << 6 << "标题"
                                                            << "取消"
                                                            << "确定" << 8;
    }
    void helpersFillInTheirDefaults()
    {
        QFETCH(int, helper);
        QFETCH(QString, title);
        QFETCH(QString, cancel);
        QFETCH(QString, confirm);
        QFETCH(int, tag);
        kit::VirtualClock clock;
        // With two windows, choosing the last one can be told from choosing the only one.
        kit::Window first;
        kit::Window last;  // dialogs go on the last window
        Recorder delegate;
        const QString message = "消息内容";
        switch (helper) {
            case 0:
                KTAlertWithMessage(message, &delegate);
                break;
            case 1:
                KTAlertWithMessageCancelButton(message, cancel, &delegate);
                break;
            case 2:
                KTAlertWithMessageCancelButtonDelegateTag(message, cancel, &delegate, tag);
                break;
            case 3:
                KTAlertWithMessageTwoButtonDelegateTag(message, cancel, confirm, &delegate, tag);
                break;
            case 4:
                KTAlertWithTitleMessageTwoButtonDelegateTag(title, message, cancel, confirm, &delegate, tag);
                break;
            case 5:
                KTAlertWithTitle_Message_OneButon(title, message, cancel, &delegate, tag);
                break;
            default:
                KTAlertWithTitle_Message_TwoButton(title, message, cancel, confirm, &delegate, tag);
                break;
        }
        QVERIFY(dialogsOn(first).isEmpty());
        QCOMPARE(dialogsOn(last).size(), 1);
        KTAlertView* alert = dialogsOn(last).first();
        QCOMPARE(alert->tag(), tag);
        // Compared by address: the helper has to pass on the very object it was given.
        QCOMPARE(alert->delegate(), &delegate);
        QCOMPARE(alert->alertViewTitle()->text(), title);
        QCOMPARE(alert->alertViewContentText()->text(), message);
        QCOMPARE(alert->cancelButton()->titleForState(kit::ControlStateNormal), cancel);
        // A confirm button without a parent was not put into the box, so this tells the one-button
        // helpers from the two-button ones.
        QCOMPARE(alert->confirmButton()->parentWidget() != nullptr, !confirm.isEmpty());
        QCOMPARE(alert->center(), last.bounds().center());
        // The box fades in; the dim layer is there at once.
        QCOMPARE(alert->alertViewBG()->presentationAlpha(), 0.0);
        // The clock has not moved since the dialog opened, so the fade was still at its start; 0.4
        // s is enough to complete it.
        clock.advance(0.4);
        QCOMPARE(alert->alertViewBG()->presentationAlpha(), 1.0);
    }

    void noticeBoxSitsAtTheFramesMidpoint_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QPointF>("boxCentre");
        QTest::newRow("origin zero") << QRectF(0, 0, 320, 504) << QPointF(160, 252);
        // The frame's origin counts as well: the centre lies at 64 + 504 / 2 = 316, not at 252.
        QTest::newRow("below a bar") << QRectF(0, 64, 320, 504) << QPointF(160, 316);
    }
    void noticeBoxSitsAtTheFramesMidpoint()
    {
        QFETCH(QRectF, frame);
        QFETCH(QPointF, boxCentre);
        KTAlertView notice(frame, "举报内容不能为空", 1);
        QCOMPARE(notice.backgroundColor(), KTAlertView::dimColor());
        QCOMPARE(notice.alertViewBG()->frame().size(), QSizeF(213, 64));
        QCOMPARE(notice.alertViewBG()->center(), boxCentre);
        QCOMPARE(notice.alertViewBG()->borderColor(), KTAlertView::themeColor());
        // The text keeps 4 free on either side of the box: 4 + 205 + 4 = 213.
        QCOMPARE(notice.remindercontentText()->frame(), QRectF(4, 0, 205, 64));
        QCOMPARE(notice.remindercontentText()->text(), QString("举报内容不能为空"));
    }

    void noticeBoxRunsItsBlockAtOneAndAHalfSecondsThenLeaves()
    {
        kit::VirtualClock clock;
        kit::View screen(QRectF(0, 0, 320, 568));
        auto* notice = new KTAlertView(screen.bounds(), "网络连接失败,请重试！", 0);
        // The notice frees itself once it has left, so after the fade-out only this guarded
        // pointer may be asked, not the raw one.
        QPointer<KTAlertView> alive(notice);
        QStringList journal;
        // arg() writes the bool as 1 or 0, so the journal also records whether the box was still
        // on its view when the block ran.
        notice->show(&screen,
                     [&] { journal << QString("block, on screen: %1").arg(alive && alive->parentWidget()); });
        QCOMPARE(notice->parentWidget(), &screen);
        QCOMPARE(notice->presentationAlpha(), 0.0);
        clock.advance(0.4);
        QCOMPARE(notice->presentationAlpha(), 1.0);
        // The steps add up to 0.4 + 1.09 = 1.49 s, just short of the block's time; the next 0.01 s
        // reaches 1.5 s. By 1.95 s the box is off the view.
        clock.advance(1.09);
        QVERIFY(journal.isEmpty());
        clock.advance(0.01);
        QCOMPARE(journal, QStringList{"block, on screen: 1"});
        QCOMPARE(notice->parentWidget(), &screen);  // fading out
        clock.advance(0.45);
        QVERIFY(!alive || !alive->parentWidget());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
        // The block ran once; neither the fade-out nor the deletion set it off again.
        QCOMPARE(journal.size(), 1);
    }

    // A notice with nothing to say (an answer without its message) is not shown: what was
    // to follow it runs at once, on the next turn, and only while its view is there.
    void noticeWithNoTextIsNotShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("viewGoes");
        QTest::newRow("empty") << "" << false;
        // Spaces and line breaks alone count as no text, the same as an empty string.
        QTest::newRow("blanks") << " \n " << false;
        QTest::newRow("view gone first") << "" << true;
    }
    void noticeWithNoTextIsNotShown()
    {
        QFETCH(QString, text);
        QFETCH(bool, viewGoes);
        kit::VirtualClock clock;
        auto screen = std::make_unique<kit::View>(QRectF(0, 0, 320, 568));
        QPointer<KTAlertView> notice = new KTAlertView(screen->bounds(), text, 2);
        int ran = 0;
        notice->show(screen.get(), [&] { ++ran; });
        // The notice was not even added to the view, so nothing can flash up before the block
        // runs.
        QVERIFY(screen->findChildren<KTAlertView*>().isEmpty());
        QCOMPARE(ran, 0);  // never inside the caller
        // The view goes after show() but before the posted turn. The block belongs to that view,
        // so it has to be dropped and the count stays 0.
        if (viewGoes)
            screen.reset();
        // Runs what show() posted. The clock has not been advanced, so the block does not wait for
        // the usual 1.5 s.
        kt::test::runPostedTurns();
        QCOMPARE(ran, viewGoes ? 0 : 1);
        // A notice that was not shown has no view to delete it, so it must free itself, also when
        // the view went first.
        QVERIFY(notice.isNull());
        // Goes past the 1.5 s of an ordinary notice, to show that no timer runs the block a second
        // time.
        clock.advance(2);
        QCOMPARE(ran, viewGoes ? 0 : 1);
    }

    void noticeBoxWithoutBlockStillCloses()
    {
        kit::VirtualClock clock;
        kit::View screen(QRectF(0, 0, 320, 568));
        QPointer<KTAlertView> notice = new KTAlertView(screen.bounds(), "已收藏", 0);
        // A null block is allowed: the notice has nothing to run at 1.5 s but must still leave the
        // view.
        notice->show(&screen, nullptr);
        clock.advance(2);
        QVERIFY(!notice || !notice->parentWidget());
    }

    void noticeBoxGoesWithAScreenThatClosesFirst()
    {
        kit::VirtualClock clock;
        auto* screen = new kit::View(QRectF(0, 0, 320, 568));
        bool ran = false;
        (new KTAlertView(screen->bounds(), "已删除", 0))->show(screen, [&] { ran = true; });
        clock.advance(1);
        // Deleted at 1 s, before the block is due at 1.5 s. The notice is a child of the view and
        // goes with it, so advancing to 3 s must not run the block.
        delete screen;
        clock.advance(2);
        QVERIFY(!ran);
    }
};

KT_TEST(TestKTAlertView)
#include "tst_KTAlertView.moc"
