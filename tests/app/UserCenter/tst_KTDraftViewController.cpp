/*
 * Checks a list of unsent drafts: the heights and time text worked out by the model, the cell laid
 * out from them, and the screen's resend, delete and open actions. open() hands the records to the
 * screen through a provider, and the tests then act by clicks, timed presses or direct delegate
 * calls. Deleting takes three steps in a fixed order: a long press opens a sheet, its button opens
 * a dialog, and confirming there removes the row. The later steps are not told which row was
 * pressed, so the screen has to remember it.
 */
#include "Common/KTActionSheet.h"
#include "Common/KTAnimationView.h"
#include "KTScreens.h"
#include "UserCenter/KTDraftCell.h"
#include "UserCenter/KTDraftViewController.h"
#include "UserCentreEnvironment.h"
#include "kit/core/Files.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TextMetrics.h"
#include "support/TablePress.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QJsonArray>
#include <QTest>

using namespace kt::test;

namespace {

// Passing Undefined leaves the `content` key out, which is a different case from an empty string.
// An empty attachment list is left out in the same way, which makes the draft one without photos.
QJsonObject draft(const QJsonValue& content, const QJsonArray& attachment = {})
{
    QJsonObject d{{"timestamp", 1'700'000'000}, {"unsendCause", "网络不给力，发送失败"}};
    if (!content.isUndefined())
        d.insert("content", content);
    if (!attachment.isEmpty())
        d.insert("attachment", attachment);
    return d;
}

}  // namespace

class TestKTDraftViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<UserCentreEnvironment> env;
    QPointer<KTDraftViewController> screen;

    // The provider must be in place before the push so that the rows are there when the screen
    // appears. It holds its own copy of the list, so a deletion shows in modelArray() and not in
    // `drafts`.
    void open(const QList<QJsonObject>& drafts)
    {
        env->showInNavigation(new kit::ViewController);
        screen = new KTDraftViewController;
        screen->setDraftProvider([drafts] { return drafts; });
        env->push(screen);
        env->settle();
    }
    kit::TableView* table() { return screen->tableView(); }
    QList<KTActionSheet*> sheets() const { return env->window->findChildren<KTActionSheet*>(); }
    // Presses at a point of the table's content and holds it for `seconds` on the clock.
    void hold(const QPointF& at, double seconds)
    {
        pressAndHold(table(), at, env->clock, seconds);
        env->settle();
    }
    // Given in content coordinates, as hold() expects, so it stays right when the table is
    // scrolled.
    QPointF rowCentre(int row) { return table()->rectForRowAtIndexPath({0, row}).center(); }

private slots:
    void init() { env = std::make_unique<UserCentreEnvironment>(); }
    void cleanup()
    {
        env.reset();
        kit::Screen::mainScreen().reset();
    }

    // Built by name through the factory and given no provider: the screen must cope with that and
    // show its title above zero rows.
    void opensEmptyByDefault()
    {
        KTRegisterScreens();
        kit::ViewController* made = kit::ScreenFactory::create("KTDraftViewController");
        QVERIFY(qobject_cast<KTDraftViewController*>(made));
        env->showInNavigation(new kit::ViewController);
        env->push(made);
        screen = qobject_cast<KTDraftViewController*>(made);
        QCOMPARE(screen->title(), QString("草稿箱"));
        QCOMPARE(table()->numberOfRowsInSection(0), 0);
        QVERIFY(table()->tableFooterView());
    }

    // `photo` selects the height rule that measures() expects. The long text has 200 characters,
    // enough to run past the cap, and the two photos check that more than one still takes the
    // height of one.
    void measures_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("photo");
        QTest::newRow("320 short text") << 320.0 << draft("一行") << false;
        QTest::newRow("375 short text") << 375.0 << draft("一行") << false;
        QTest::newRow("320 long text capped") << 320.0 << draft(QString("很长的草稿").repeated(40)) << false;
        QTest::newRow("375 photos") << 375.0 << draft("配图", QJsonArray{"a.png", "b.png"}) << true;
    }
    void measures()
    {
        QFETCH(double, width);
        QFETCH(QJsonObject, record);
        QFETCH(bool, photo);
        kit::Screen::mainScreen().setSize(QSizeF(width, 667));
        const double s = width / 320;
        // A fifth of the width inside two margins of 10: 60 at 320 and 71 at 375. It is both the
        // photo's side and the cap on the text height.
        const double side = (width - 20) / 5;
        const KTDraftDataModel model(record);
        // Measured with the font the model must use too: it steps from 16 to 17 on wider screens
        // and does not scale with them.
        const double measured =
            kit::TextMetrics::boundingRect(model.content(), kit::Font::systemFontOfSize(s <= 1 ? 16 : 17),
                                           width - 20)
                .height();
        // With a photo the text area takes the photo's height, however short the text is. Without
        // one it fits the text up to the cap, so the long draft at 320 gets 60 and its cell 120;
        // the photo draft at 375 gets 71 and its cell 141.3125.
        const double text = photo ? side : std::min(measured, side);
        // The model returns float. QCOMPARE needs the same type on both sides, and the cast also
        // rounds the expected value in the same way.
        QCOMPARE(model.picterButtonHeight(), float(photo ? side : 0));
        QCOMPARE(model.textFieldHeight(), float(text));
        QCOMPARE(model.cellHeight(), float(text + 60 * s));
        // The timestamp counts seconds and falls at 22:13:20 UTC on the day before, so the text is
        // eight hours ahead of UTC, with the seconds cut off.
        QCOMPARE(model.addTime(), QString("2023-11-15 06:13"));

        KTDraftCell cell;
        // No picture path is given, so the button's visibility checked below depends on its height
        // alone: zero hides it.
        cell.setPicterButtonHeith(model.picterButtonHeight(), model.textFieldHeight(), model.addTime(),
                                  model.content(), model.unsendCause(), QString());
        QCOMPARE(cell.timeLabel()->frame(), QRectF(10, 0, width - 20 - 70 * s, 30 * s));
        // A photo pushes the text to the right by its side: at 375 the text starts at 81 and is
        // 284 wide.
        const double left = photo ? 10 + side : 10;
        QCOMPARE(cell.contentLabel()->frame(), QRectF(left, 30 * s, width - 10 - left, float(text)));
        QCOMPARE(cell.statuesLabel()->frame().top(), 30 * s + float(text));
        QCOMPARE(cell.picterButton()->isHidden(), !photo);
        QCOMPARE(cell.contentLabel()->numberOfLines(), 3);
    }

    // The time may come as a number or as digits in a string. 1e300 fits no integer type, and
    // converting such a double is undefined in C++, so the range has to be checked first; the
    // result is then empty text.
    void timestampAsTextAndOutOfRange()
    {
        QCOMPARE(KTDraftDataModel(QJsonObject{{"timestamp", "1700000000"}}).addTime(),
                 QString("2023-11-15 06:13"));
        QCOMPARE(KTDraftDataModel(QJsonObject{{"timestamp", 1e300}}).addTime(), QString(""));
    }

    // The limit is inclusive and counts UTF-16 units, one for each 字 here: 200 pass and 201 do
    // not. Missing content is treated like empty content. The tag tells the dialogs apart, and the
    // passing row does not use it.
    void resendChecks_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("tag");
        QTest::newRow("200 units pass") << draft(QString(200, u'字')) << "" << 0;
        QTest::newRow("201 units") << draft(QString(201, u'字')) << "发布内容不得超过200个汉字！" << 0;
        QTest::newRow("empty") << draft("") << "上传内容不可为空!" << 8010;
        QTest::newRow("no content") << draft(QJsonValue::Undefined) << "上传内容不可为空!" << 8010;
    }
    void resendChecks()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, dialog);
        QFETCH(int, tag);
        open({record});
        auto* cell = qobject_cast<KTDraftCell*>(table()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->resendButton()->tag(), KTDraftViewController::kResendButtonTagStart);
        QCOMPARE(cell->resendButton()->titleForState(kit::ControlStateNormal), QString("重发"));
        QTest::mouseClick(cell->resendButton(), Qt::LeftButton);
        env->settle();
        const auto dialogs = env->dialogs();
        // An accepted draft ends the test here, as there is no dialog to inspect or dismiss.
        if (dialog.isEmpty()) {
            QVERIFY(dialogs.isEmpty());
            // Nothing uploads: nothing waits over the window.
            QVERIFY(env->window->findChildren<KTAnimationView*>().isEmpty());
            QVERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
            return;
        }
        QCOMPARE(dialogs, (QList<QPair<int, QString>>{{tag, dialog}}));
        KTAlertView* shown = env->dialog(tag);
        QCOMPARE(shown->alertViewTitle()->text(), QString("温馨提示"));
        QCOMPARE(shown->cancelButton()->titleForState(kit::ControlStateNormal), QString("我知道了"));
        QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
        env->settle();
        QVERIFY(env->dialogs().isEmpty());
        // Dismissing the dialog must leave the refused draft in the list.
        QCOMPARE(screen->modelArray().size(), 1);
    }

    void deletingThePressedDraft()
    {
        open({draft("一"), draft("二"), draft("三")});
        // Outside every row: nothing.
        hold(QPointF(100, table()->bounds().height() - 5), 1.0);
        QVERIFY(sheets().isEmpty());
        // A press held long opens one sheet, as it begins.
        hold(rowCentre(1), 3.0);
        QCOMPARE(sheets().size(), 1);
        QCOMPARE(sheets().first()->otherButtons().first()->titleForState(kit::ControlStateNormal),
                 QString("删除帖子"));
        // Calls the delegate method directly; index 1 stands for deleting in the sheet as well as
        // in the dialog.
        screen->KTActionSheet_clickedButtonAtIndex(sheets().first(), 1);
        KTAlertView* dialog = env->dialog(KTDraftViewController::kDeleteAlertTag);
        QVERIFY(dialog);
        QCOMPARE(dialog->alertViewContentText()->text(), QString("热聊未发布,确定删除?"));
        QCOMPARE(dialog->cancelButton()->titleForState(kit::ControlStateNormal), QString("不删除"));
        QCOMPARE(dialog->confirmButton()->titleForState(kit::ControlStateNormal), QString("删除"));
        screen->KTAlertView_withButtonIndex(dialog, 1);
        QCOMPARE(screen->modelArray().size(), 2);
        QCOMPARE(screen->modelArray().at(0)->content(), QString("一"));
        QCOMPARE(screen->modelArray().at(1)->content(), QString("三"));
        // The table must be told to delete exactly the pressed row, with an animation; a plain
        // reload would leave no such record.
        QCOMPARE(table()->lastDeletedRows(), QList<kit::IndexPath>{kit::IndexPath::indexPathForRow(1, 0)});
        QCOMPARE(table()->lastRowAnimation(), kit::TableView::RowAnimationFade);
        QCOMPARE(table()->numberOfRowsInSection(0), 2);
    }

    // Row 10 is scrolled to the top and row 12 is pressed. If the screen looked up the touch
    // without adding the scroll offset, it would find row 2 and delete the wrong draft.
    void pressOnAScrolledList()
    {
        QList<QJsonObject> drafts;
        for (int i = 0; i < 20; ++i)
            drafts.append(draft(QString::number(i)));
        open(drafts);
        table()->setContentOffset(QPointF(0, table()->rectForRowAtIndexPath({0, 10}).top()));
        env->settle();
        hold(rowCentre(12), 1.0);
        QCOMPARE(sheets().size(), 1);
        screen->KTActionSheet_clickedButtonAtIndex(sheets().first(), 1);
        screen->KTAlertView_withButtonIndex(env->dialog(KTDraftViewController::kDeleteAlertTag), 1);
        QCOMPARE(screen->modelArray().size(), 19);
        QCOMPARE(table()->lastDeletedRows(), QList<kit::IndexPath>{kit::IndexPath::indexPathForRow(12, 0)});
    }

    // Going from one row to none is the edge case: the array and the table's row count must reach
    // zero together.
    void deletingTheLastDraft()
    {
        open({draft("一")});
        hold(rowCentre(0), 1.0);
        QCOMPARE(sheets().size(), 1);
        screen->KTActionSheet_clickedButtonAtIndex(sheets().first(), 1);
        screen->KTAlertView_withButtonIndex(env->dialog(KTDraftViewController::kDeleteAlertTag), 1);
        QVERIFY(screen->modelArray().isEmpty());
        QCOMPARE(table()->numberOfRowsInSection(0), 0);
    }

    void tapOpensTheComposer()
    {
        // Puts a stub under the name that the screen is expected to ask the factory for, so no
        // real composer is needed.
        kit::ScreenFactory::registerStub("KTReleaseMessage");
        open({draft("一")});
        screen->didSelectRowAtIndexPath(table(), {0, 0});
        QVERIFY(env->waitForTop("KTReleaseMessage"));
        kit::ScreenFactory::unregisterClass("KTReleaseMessage");
    }

    // Only a bare file name may lead to a picture. A name that is empty or contains a slash or
    // backslash could point outside the folder or at no file, and must give an empty path.
    void photoNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::newRow("plain name") << "draft.png" << true;
        QTest::newRow("up a folder") << "../x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sub folder") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
    }
    void photoNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The file has to exist on disk, as the cell loads the button's picture from the path.
        QVERIFY(picture.save(kit::Files::tmp() + "/draft.png"));
        const KTDraftDataModel model(draft("配图", QJsonArray{name}));
        const QString path = model.photoPath(kit::Files::tmp());
        // Checked on the path itself: a refused name and a file that does not exist would look the
        // same in the cell.
        QCOMPARE(path.isEmpty(), !shown);
        KTDraftCell cell;
        cell.setPicterButtonHeith(model.picterButtonHeight(), model.textFieldHeight(), model.addTime(),
                                  model.content(), model.unsendCause(), path);
        QCOMPARE(!cell.picterButton()->backgroundImageForState(kit::ControlStateNormal).isNull(), shown);
        // The same cell reused for a draft without a photo shows none.
        const KTDraftDataModel plain(draft("无图"));
        cell.setPicterButtonHeith(plain.picterButtonHeight(), plain.textFieldHeight(), plain.addTime(),
                                  plain.content(), plain.unsendCause(), plain.photoPath(kit::Files::tmp()));
        QVERIFY(cell.picterButton()->isHidden());
        // Hiding the button is not enough: a picture left behind would reappear once the reused
        // cell shows a draft with a photo again.
        QVERIFY(cell.picterButton()->backgroundImageForState(kit::ControlStateNormal).isNull());
    }
};

KT_TEST(TestKTDraftViewController)
#include "tst_KTDraftViewController.moc"
