/*
 * Checks the input side of the conversation: the emoji panel, the text field with its placeholder,
 * the alert with a completion, the recording overlay and the panel of further actions. Views are
 * built directly at fixed sizes, mostly without a window, and buttons are pressed by sending their
 * control event. Two small delegates note what the panels report. The recording overlay runs on
 * the virtual clock, so a minute of counting passes at once.
 */
#include "External/EMAlertView/EMAlertView.h"
#include "External/Emoji/Emoji.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXChatBarMoreView.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXRecordView.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/MessageToolBarBottomView/FaceView/DXFaceView.h"
#include "kit/core/Clock.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace kt::test;

namespace {

// Notes each key with its delete flag, so the order of emoji and delete presses can be compared;
// presses of the send key are only counted.
class FaceDelegate : public DXFaceDelegate {
public:
    void selectedFacialView(const QString& str, bool isDelete) override { keys.append({str, isDelete}); }
    void sendFace() override { ++sends; }
    QList<QPair<QString, bool>> keys;
    int sends = 0;
};

class MoreDelegate : public QObject, public DXChatBarMoreViewDelegate {
public:
    // The panel asks this before it reports a photo tap, so a test can act as a screen that does
    // not offer photos.
    bool respondsToPhoto() const override { return answersPhoto; }
    void moreViewTakePicAction(DXChatBarMoreView*) override { taps << "takePic"; }
    void moreViewPhotoAction(DXChatBarMoreView*) override { taps << "photo"; }
    void moreViewLocationAction(DXChatBarMoreView*) override { taps << "location"; }
    QStringList taps;
    bool answersPhoto = true;
};

kit::Button* buttonWithTag(QWidget* root, int tag)
{
    // The title check keeps the send key out of the result whatever its tag is, so a number finds
    // an emoji key or the delete key.
    for (auto* b : root->findChildren<kit::Button*>())
        if (b->tag() == tag && b->currentTitle() != "发送")
            return b;
    return nullptr;
}

kit::Button* buttonWithTitle(QWidget* root, const QString& title)
{
    for (auto* b : root->findChildren<kit::Button*>())
        if (b->titleForState(kit::ControlStateNormal) == title)
            return b;
    return nullptr;
}

}  // namespace

class TestChatInputs : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;

private slots:
    void init()
    {
        app = std::make_unique<AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
    }
    void cleanup()
    {
        // The device overrides are static and outlive the test, so without this a row run as a
        // tablet would change the tests after it.
        kit::DeviceInfo::resetOverrides();
        clock.reset();
        app.reset();
    }

    void emojiPanelGeometryAt320()
    {
        DXFaceView panel(QRectF(0, 46, 320, 200));
        FacialView* page = panel.facialView();
        // The page lies 5 inside the panel on each side, which leaves 310 × 190. Eight columns and
        // five rows then give keys of 38.75 × 38.
        QCOMPARE(page->frame(), QRectF(5, 5, 310, 190));
        QCOMPARE(page->faces(), Emoji::allEmoji());
        QCOMPARE(page->faces().size(), 35);
        auto* deleteKey = buttonWithTag(page, FacialView::kDeleteTag);
        // The delete key stands in the seventh column of the fifth row, moved 10 to the left:
        // 232.5 - 10 = 222.5.
        QCOMPARE(deleteKey->frame(), QRectF(6 * 38.75 - 10, 4 * 38, 38.75, 38));
        QCOMPARE(deleteKey->frame().x(), 222.5);
        auto* send = buttonWithTitle(page, "发送");
        QVERIFY(send);
        // The send key begins where the delete key ends, 222.5 + 38.75 = 261.25, and its width of
        // 48.75 takes it to the page's edge at 310.
        QCOMPARE(send->frame(), QRectF(261.25, 4 * 38 + 5, 48.75, 28));
        // Emoji keys: four full rows and three in the fifth, clear of the delete and send keys.
        int fifthRow = 0;
        for (int i = 0; i < 35; ++i) {
            auto* key = buttonWithTag(page, i);
            QVERIFY(key);
            QCOMPARE(key->currentTitle(), page->faces()[i]);
            // Keys fill the page row by row: key 10 is in column 2 of row 1, at (77.5, 38). The
            // last one, key 34, ends at 116.25, well before the delete key.
            QCOMPARE(key->frame().topLeft(), QPointF((i % 8) * 38.75, (i / 8) * 38.0));
            QCOMPARE(key->titleLabel()->font().families().first(), QString("Noto Color Emoji"));
            fifthRow += i / 8 == 4;
        }
        QCOMPARE(fifthRow, 3);
        // The tags run from 0 to 34, so the next number must find nothing.
        QVERIFY(!buttonWithTag(page, 35));
    }

    void emojiPanelKeysReportToTheToolbar()
    {
        DXFaceView panel(QRectF(0, 46, 320, 200));
        FacialView* page = panel.facialView();
        // No delegate yet: nothing happens.
        buttonWithTag(page, 0)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        FaceDelegate toolbar;
        panel.setDelegate(&toolbar);
        // Row 1, column 2 is key 10, the same face that the comparison below expects.
        buttonWithTag(page, 1 * 8 + 2)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        buttonWithTag(page, FacialView::kDeleteTag)
            ->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        buttonWithTitle(page, "发送")->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // The delete key reports an empty string with the flag set, so a delegate has to look at
        // the flag and not at the text.
        QCOMPARE(toolbar.keys, (QList<QPair<QString, bool>>{{page->faces()[10], false}, {QString(), true}}));
        QCOMPARE(toolbar.sends, 1);

        QVERIFY(panel.stringIsFace(page->faces()[10]));
        QVERIFY(!panel.stringIsFace("ab"));
        QVERIFY(!panel.stringIsFace(QString::fromUtf8("\xF0\x9F\xA6\x84")));  // an emoji not on the panel
    }

    void placeholderIsShortenedToALine_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        const QString a33 = QString(33, 'a');
        QTest::newRow("33 on a phone") << false << a33 << a33;
        // On a phone 33 characters stay whole; from 34 on, the first 25 are kept and three dots
        // follow. On a tablet the limit is 109 and the cut comes at 101.
        QTest::newRow("34 on a phone") << false << QString(34, 'b') << QString(25, 'b') + "...";
        QTest::newRow("blank at the cut")
            << false << QString(24, 'c') + " " + QString(10, 'd') << QString(24, 'c') + "...";
        QTest::newRow("109 on a tablet") << true << QString(109, 'e') << QString(109, 'e');
        QTest::newRow("110 on a tablet") << true << QString(110, 'f') << QString(101, 'f') + "...";
        // The 25th unit is the first half of an emoji: the emoji goes whole.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("cut across an emoji")
            << false << QString(24, 'g') + emoji + QString(10, 'h') << QString(24, 'g') + "...";
    }
    void placeholderIsShortenedToALine()
    {
        QFETCH(bool, tablet);
        QFETCH(QString, given);
        QFETCH(QString, shown);
        kit::DeviceInfo::Overrides o;
        o.idiom = tablet ? kit::DeviceInfo::Idiom::Pad : kit::DeviceInfo::Idiom::Phone;
        // The idiom must be set before the placeholder is given, because it decides how much of
        // the text is kept.
        kit::DeviceInfo::setOverrides(o);
        XHMessageTextView input(QRectF(0, 0, 200, 36));
        input.setPlaceHolder(given);
        // The getter returns the shortened text, not the one that was passed in.
        QCOMPARE(input.placeHolder(), shown);
        QCOMPARE(input.placeholderText(), shown);
    }

    void placeholderShowsOnlyWhileEmpty()
    {
        XHMessageTextView input(QRectF(0, 0, 200, 36));
        QVERIFY(!input.isShowingPlaceholder());  // none set
        input.setPlaceHolder("说点什么");
        QVERIFY(input.isShowingPlaceholder());
        QCOMPARE(input.placeHolderTextColor(), kit::Color::lightGray());
        input.show();
        // The field has to be shown and have the focus for typing. After that, typed keys and
        // setText must switch the placeholder in the same way.
        QVERIFY(input.becomeFirstResponder());
        QTest::keyClick(input.editor(), Qt::Key_A);
        QCOMPARE(input.text(), QString("a"));
        QVERIFY(!input.isShowingPlaceholder());
        QTest::keyClick(input.editor(), Qt::Key_Backspace);
        QVERIFY(input.isShowingPlaceholder());
        input.setText("b");
        QVERIFY(!input.isShowingPlaceholder());
        input.setText("");
        QVERIFY(input.isShowingPlaceholder());
    }

    void lineCountsLookAtCharactersOnly()
    {
        // The results fit the length divided by 33, rounded down, plus 1: 32 gives 1, 33 gives 2
        // and 66 gives 3. Line breaks add nothing, so five characters with two breaks still count
        // as one line.
        QCOMPARE(XHMessageTextView::numberOfLinesForMessage(""), 1);
        QCOMPARE(XHMessageTextView::numberOfLinesForMessage(QString(32, 'x')), 1);
        QCOMPARE(XHMessageTextView::numberOfLinesForMessage(QString(33, 'x')), 2);
        QCOMPARE(XHMessageTextView::numberOfLinesForMessage("a\nb\nc"), 1);
        XHMessageTextView input;
        input.setText(QString(66, 'y'));
        QCOMPARE(input.numberOfLinesOfText(), 3);
    }

    void alertWithCompletionIndexes()
    {
        kit::Window window;
        window.makeKeyAndVisible();
        QList<int> taps;
        auto record = [&](int index, EMAlertView*) { taps << index; };
        // With neither a cancel title nor other titles there is nothing to press, so no alert is
        // made and the result is null.
        QVERIFY(!EMAlertView::showAlertWithTitle("提示", "确定删除", record, {}, {}));
        QVERIFY(kit::SystemAlert::visibleAlerts().isEmpty());

        EMAlertView* one = EMAlertView::showAlertWithTitle("提示", "确定删除", record, {}, {"确定"});
        QCOMPARE(one->buttonTitles(), QStringList{"确定"});
        // With no cancel button, index 0 is the first of the other buttons.
        one->dismissWithClickedButtonIndex(0, false);
        EMAlertView* three =
            EMAlertView::showAlertWithTitle("提示", "确定删除", record, "取消", {"一", "二"});
        QCOMPARE(three->buttonTitles(), (QStringList{"取消", "一", "二"}));
        // The cancel button takes index 0 when there is one, so the others move up and index 2 is
        // the second of them.
        three->dismissWithClickedButtonIndex(2, false);
        EMAlertView* blockless = EMAlertView::showAlertWithTitle("提示", "x", {}, "取消", {});
        blockless->dismissWithClickedButtonIndex(0, false);
        // The third alert had no completion, so its dismissal adds nothing to the list.
        QCOMPARE(taps, (QList<int>{0, 2}));
    }

    void recordViewCountsAndCountsDown()
    {
        DXRecordView view(QRectF(90, 120, 140, 170));
        QCOMPARE(view.recordAnimationView()->frame(), QRectF(10, 0, 120, 130));
        QCOMPARE(view.textLabel()->frame(), QRectF(5, 110, 130, 25));
        QCOMPARE(view.timeLabel()->frame(), QRectF(5, 140, 130, 25));
        // Touching down sets the label to zero and starts one tick a second.
        view.recordButtonTouchDown();
        QCOMPARE(view.timeLabel()->text(), QString("00"));
        QStringList shown;
        for (int tick = 1; tick <= 5; ++tick) {
            clock->advance(1);
            shown << view.timeLabel()->text();
        }
        QCOMPARE(shown, (QStringList{"01", "02", "03", "04", "05"}));
        view.recordButtonTouchUpInside();
        clock->advance(3);
        QCOMPARE(view.timeLabel()->text(), QString("05"));  // stopped, kept

        // A new touch starts from zero again: after 49 seconds the label shows 49, not 54.
        view.recordButtonTouchDown();
        clock->advance(49);
        QCOMPARE(view.timeLabel()->text(), QString("49"));
        shown.clear();
        // From tick 50 the label shows what is left of 60, so 50 gives 10 and 55 gives 05.
        for (int tick = 50; tick <= 55; ++tick) {
            clock->advance(1);
            shown << view.timeLabel()->text();
        }
        QCOMPARE(shown, (QStringList{"10", "09", "08", "07", "06", "05"}));
        clock->advance(4);
        // That is tick 59, with one second left and the timer still running.
        QCOMPARE(view.timeLabel()->text(), QString("01"));
        QVERIFY(view.isCounting());
        clock->advance(1);  // tick 60 stops the overlay's own timer
        QVERIFY(!view.isCounting());
        // The last tick stops the timer without writing to the label, so it keeps 01 and does not
        // show 00.
        QCOMPARE(view.timeLabel()->text(), QString("01"));
        // No recording runs: the level is 0.
        QCOMPARE(view.recordAnimationView()->image(), kit::Image::named("VoiceSearchFeedback001"));
    }

    void levelPictures_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("picture");
        QTest::newRow("0") << 0.0 << "VoiceSearchFeedback001";
        QTest::newRow("0.05") << 0.05 << "VoiceSearchFeedback002";
        // The rows fit steps of 0.05 that include their upper end: 0.05 still has picture 2, and
        // 0.051 is already in the next step with picture 3. Level 1.0 would go one past the last
        // picture, so it stays at 20.
        QTest::newRow("0.051") << 0.051 << "VoiceSearchFeedback003";
        QTest::newRow("0.55") << 0.55 << "VoiceSearchFeedback012";
        QTest::newRow("0.9") << 0.9 << "VoiceSearchFeedback019";
        QTest::newRow("0.95") << 0.95 << "VoiceSearchFeedback020";
        QTest::newRow("1.0") << 1.0 << "VoiceSearchFeedback020";
    }
    void levelPictures()
    {
        QFETCH(double, level);
        QFETCH(QString, picture);
        QCOMPARE(DXRecordView::voiceImageName(level), picture);
        // A name alone is not enough; the picture must also be among the app's images.
        QVERIFY(!kit::Image::named(picture).isNull());
    }

    void recordViewHints()
    {
        DXRecordView view(QRectF(90, 120, 140, 170));
        QCOMPARE(view.textLabel()->text(), QString("手指上滑，取消发送"));
        view.recordButtonTouchDown();
        view.recordButtonDragOutside();
        QCOMPARE(view.textLabel()->text(), QString("松开手指，取消发送"));
        QCOMPARE(view.textLabel()->backgroundColor(), QColor(Qt::red));
        view.recordButtonDragInside();
        QCOMPARE(view.textLabel()->text(), QString("手指上滑，取消发送"));
        // Only the alpha is checked, because a fully transparent background has no visible colour.
        QCOMPARE(view.textLabel()->backgroundColor().alpha(), 0);
        view.recordButtonDragOutside();
        view.recordButtonTouchUpOutside();
        // The release outside leaves the cancel state behind, and time passes before the next
        // touch. That touch must bring back the first hint, the clear background and a zero time.
        clock->advance(2);
        view.recordButtonTouchDown();
        QCOMPARE(view.textLabel()->text(), QString("手指上滑，取消发送"));
        QCOMPARE(view.textLabel()->backgroundColor().alpha(), 0);
        QCOMPARE(view.timeLabel()->text(), QString("00"));
    }

    void morePanelButtons_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("type");
        QTest::newRow("320, one-to-one") << 320.0 << 0;
        QTest::newRow("320, group") << 320.0 << 1;
        QTest::newRow("375") << 375.0 << 0;
    }
    void morePanelButtons()
    {
        QFETCH(double, width);
        QFETCH(int, type);
        DXChatBarMoreView panel(QRectF(0, 46, width, 80), type);
        // The width is shared by four places of 60 and five equal gaps: 320 gives a gap of 16 and
        // 375 gives 27. Three of the places are filled, so the third button begins at 3 × 16 + 120
        // = 168.
        const double g = (width - 240) / 5;
        QCOMPARE(panel.takePicButton()->frame(), QRectF(g, 10, 60, 60));
        QCOMPARE(panel.photoButton()->frame(), QRectF(2 * g + 60, 10, 60, 60));
        QCOMPARE(panel.locationButton()->frame(), QRectF(3 * g + 120, 10, 60, 60));
        if (width == 320)
            QCOMPARE(panel.locationButton()->frame().x(), 168.0);
        // One-to-one and group chats must both get these three buttons and no more.
        QCOMPARE(panel.findChildren<kit::Button*>().size(), 3);
        QCOMPARE(panel.takePicButton()->imageForState(kit::ControlStateHighlighted),
                 kit::Image::named("ChatBar_cameraSelect"));

        // No delegate: nothing; a delegate without the photo method: that tap is skipped.
        panel.photoButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        MoreDelegate screen;
        screen.answersPhoto = false;
        panel.setDelegate(&screen);
        for (auto* b : {panel.takePicButton(), panel.photoButton(), panel.locationButton()})
            b->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // Each of the three buttons was pressed; the photo tap is missing because the delegate
        // said that it does not answer it.
        QCOMPARE(screen.taps, (QStringList{"takePic", "location"}));
    }
};

KT_TEST(TestChatInputs)
#include "tst_ChatInputs.moc"
