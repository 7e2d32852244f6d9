/*
 * Plays touch, keyboard and emoji panel input into a chat input bar and checks its frame, its text
 * and what it tells its delegate. init builds a fresh window with the bar's bottom edge at 568 and
 * hooks up a recording delegate; the tests then send control events or edit the text, let virtual
 * time pass and read the bar back. The keyboard, the visible alerts and the played sounds live
 * outside the bar, so they have to be put away or reset between tests.
 */
#include "External/Emoji/Emoji.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXChatBarMoreView.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXMessageToolBar.h"
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXRecordView.h"
#include "kit/core/Clock.h"
#include "kit/media/SystemSound.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/SystemAlert.h"
#include "kit/ui/Window.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>

using namespace kt::test;

namespace {

// Stands in for the conversation screen: records what it heard, and can leave out methods.
class ToolbarDelegate : public QObject, public DXMessageToolBarDelegate {
public:
    bool respondsTo(Method method) const override { return !missing.contains(method); }
    void didChangeFrameToHeight(double h) override { heights << h; }
    void didStyleChangeToRecord(bool record) override { heard << QString("style %1").arg(record); }
    void inputTextViewWillBeginEditing(XHMessageTextView*) override { heard << "willBegin"; }
    void inputTextViewDidChange(XHMessageTextView*) override { heard << "didChange"; }
    void didSendText(const QString& text) override { sent << text; }
    void didStartRecordingVoiceAction(kit::View*) override { heard << "start"; }
    void didCancelRecordingVoiceAction(kit::View*) override { heard << "cancel"; }
    void didFinishRecoingVoiceAction(kit::View*) override { heard << "finish"; }
    void didDragOutsideAction(kit::View*) override { heard << "out"; }
    void didDragInsideAction(kit::View*) override { heard << "in"; }
    QSet<Method> missing;
    QList<double> heights;
    QStringList heard;
    QStringList sent;
};

// One of the panel's faces.
QString face()
{
    // The limit tests count on this face taking two QChars: 199 characters plus one face make 201.
    return Emoji::allEmoji().first();
}
// Four UTF-8 bytes that become a surrogate pair, two QChars for one visible character; deleting a
// single QChar would leave half of it behind.
const QString kUnicorn = QString::fromUtf8("\xF0\x9F\xA6\x84");  // an emoji the panel lacks

}  // namespace

class TestDXMessageToolBar : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<kit::VirtualClock> clock;
    std::unique_ptr<kit::Window> window;
    DXMessageToolBar* bar = nullptr;
    std::unique_ptr<ToolbarDelegate> screen;

    XHMessageTextView* input() const { return bar->inputTextView(); }
    void tap(kit::Button* b) { b->sendActionsForControlEvents(kit::ControlEventTouchUpInside); }
    // Lets one virtual second pass and only then delivers queued events, so that events posted by
    // a timer or a finished animation are handled too.
    void settle()
    {
        clock->advance(1);
        QCoreApplication::processEvents();
    }
    // The panel below the strip, by what the screen would see.
    QString below() const
    {
        if (kit::Keyboard::shared().isVisible())
            return "keyboard";
        // Before a panel exists both sides may be null and still compare equal, hence the second
        // look at faceView: null equals null gives "nothing", not "emoji".
        if (bar->activityButtomView() == bar->faceView())
            return bar->faceView() ? "emoji" : "nothing";
        if (bar->activityButtomView() == bar->moreView())
            return bar->moreView() ? "more" : "nothing";
        return "nothing";
    }
    void pressReturn() { QTest::keyClick(input()->editor(), Qt::Key_Return); }
    // Inserts at the caret as an edit of the document, as typing does, so the cut to 200 happens
    // right away.
    void paste(const QString& text) { input()->editor()->insertPlainText(text); }

private slots:
    void initTestCase() { Q_INIT_RESOURCE(media); }
    void init()
    {
        app = std::make_unique<AppFixture>();
        clock = std::make_unique<kit::VirtualClock>();
        window = std::make_unique<kit::Window>();
        window->makeKeyAndVisible();
        screen = std::make_unique<ToolbarDelegate>();
        bar = new DXMessageToolBar(QRectF(0, 568 - 46, 320, 46));
        bar->setDelegate(screen.get());
        window->addSubview(bar);
        bar->show();
        // Played sounds are kept outside the bar and would carry over; holdToTalk compares exact
        // totals.
        kit::SystemSound::reset();
    }
    void cleanup()
    {
        // The keyboard is shared, so left up it would still be up for the next test. It goes while
        // the window and its editor exist.
        kit::Keyboard::shared().endEditing(window.get());
        window.reset();
        // After the window, because the bar in it was given a plain pointer to this delegate.
        screen.reset();
        clock.reset();
        app.reset();
    }

    void neverLowerThanItsStrip()
    {
        // Built without a superview: 30 is raised to 46 by the constructor and 20 by setFrame, so
        // the minimum holds both ways.
        DXMessageToolBar low(QRectF(0, 0, 320, 30));
        QCOMPARE(low.frame().height(), 46.0);
        low.setFrame(QRectF(0, 0, 320, 20));
        QCOMPARE(low.frame().height(), 46.0);
        QCOMPARE(DXMessageToolBar::defaultHeight(), 46.0);
        QVERIFY(!low.inputTextView());  // the controls come with a superview
        // Buttons are 36 square with 5 above and below, which gives the strip its 46. The more
        // button runs from 279 to 315, 5 short of the edge; the input runs from 45 to 232, 6 short
        // of the face button at 238.
        QCOMPARE(bar->styleChangeButton()->frame(), QRectF(5, 5, 36, 36));
        QCOMPARE(bar->faceButton()->frame(), QRectF(320 - 82, 5, 36, 36));
        QCOMPARE(bar->moreButton()->frame(), QRectF(320 - 41, 5, 36, 36));
        QCOMPARE(input()->frame(), QRectF(45, 5, 320 - 133, 36));
        QVERIFY(!bar->sendButton());
        QVERIFY(bar->recordButton()->isHidden());
        QCOMPARE(bar->recordButton()->currentTitle(), QString("按住说话"));
        QCOMPARE(bar->recordButton()->titleForState(kit::ControlStateHighlighted), QString("松开发送"));
        QVERIFY(bar->faileTextView());
        QVERIFY(bar->audioPlaySound());
    }

    void modesFollowTheSwitches()
    {
        // height is that of the whole bar: 46 for the strip plus 200 for emoji, 80 for more or 216
        // for the keyboard. voice tells whether the record button has taken the input's place.
        struct Step {
            const char* action;
            const char* below;
            double height;
            bool voice;
        };
        // One continuous walk: a step starts from the mode the step before it left, so moving or
        // removing one changes what later ones should expect. The first tap on more opens its
        // panel, the second swaps it for the keyboard.
        const QList<Step> steps{
            {"face", "emoji", 246, false},        {"more", "more", 126, false},
            {"more", "keyboard", 262, false},     {"face", "emoji", 246, false},
            {"face", "keyboard", 262, false},     {"voice", "nothing", 46, true},
            {"face", "emoji", 246, false},        {"voice", "nothing", 46, true},
            {"endEditing", "nothing", 46, true},  {"voice", "keyboard", 262, false},
            {"more", "more", 126, false},         {"input", "keyboard", 262, false},
            {"endEditing", "nothing", 46, false},
        };
        input()->setText("草稿");
        for (const Step& step : steps) {
            const QString action = step.action;
            if (action == "face")
                tap(bar->faceButton());
            else if (action == "more")
                tap(bar->moreButton());
            else if (action == "voice")
                tap(bar->styleChangeButton());
            else if (action == "input")
                QVERIFY(input()->becomeFirstResponder());
            else
                bar->endEditing(true);
            settle();
            const QString where = QString("%1 → %2").arg(action, step.below);
            QVERIFY2(below() == step.below, qPrintable(where + " but " + below()));
            QVERIFY2(bar->frame().height() == step.height, qPrintable(where));
            QCOMPARE(bar->frame().bottom(), 568.0);  // grows upwards
            // The keyboard counts as a bottom view too: at 262 this is true although neither panel
            // is open.
            QCOMPARE(bar->isShowButtomView(), step.height > 46);
            QCOMPARE(bar->recordButton()->isHidden(), !step.voice);
            QCOMPARE(input()->isHidden(), step.voice);
            QCOMPARE(screen->heights.last(), bar->frame().height());
        }
        // Entering voice mode discarded the text and said so.
        QCOMPARE(input()->text(), QString());
        // The sixth and eighth steps enter voice mode. It is also left twice, but only the voice
        // button in step ten reports "style 0"; the face button in step seven leaves it without
        // that call.
        QCOMPARE(screen->heard.count("style 1"), 2);
        QCOMPARE(screen->heard.count("style 0"), 1);
        QVERIFY(screen->heard.contains("didChange"));
        QVERIFY(screen->heard.contains("willBegin"));
    }

    void inputGrowsLineByLineAndShrinksAfterASend()
    {
        QVERIFY(input()->becomeFirstResponder());
        settle();
        QCOMPARE(bar->frame().height(), 46.0 + 216);
        double last = bar->frame().height();
        QList<double> heights;
        // Twelve pastes of 14 characters make 168, below the limit of 200, so nothing is cut and
        // the send below can expect the whole text.
        for (int i = 0; i < 12; ++i) {
            paste(QString(14, QChar(0x8BF4)));  // a line's worth of wide characters
            settle();
            QCOMPARE(bar->frame().bottom(), 568.0);
            QVERIFY(bar->frame().height() >= last);
            last = bar->frame().height();
            heights << input()->frame().height();
        }
        QCOMPARE(heights.last(), 100.0);  // stops at 100 and scrolls from then on
        QVERIFY(heights.first() < heights[3]);
        QCOMPARE(bar->toolbarView()->frame().height(), 110.0);
        QCOMPARE(bar->styleChangeButton()->frame().bottom(), 110.0 - 5);  // keeps to the bottom
        pressReturn();
        settle();
        QCOMPARE(screen->sent, QStringList{QString(168, QChar(0x8BF4))});
        QCOMPARE(input()->text(), QString());
        QCOMPARE(bar->frame().height(), 46.0 + 216);
    }

    void keyboardChangingSizeWhileUp()
    {
        QVERIFY(input()->becomeFirstResponder());
        settle();
        kit::Keyboard::shared().setHeight(250);
        settle();
        QCOMPARE(bar->frame().height(), 46.0 + 250);
        kit::Keyboard::shared().setHeight(216);
        settle();
        QCOMPARE(bar->frame().height(), 46.0 + 216);
        input()->resignFirstResponder();
        settle();
        QCOMPARE(bar->frame(), QRectF(0, 568 - 46, 320, 46));
    }

    // text goes in through setText, sent is what the delegate should get, left what the field
    // should still hold. Return sends and empties, or cuts an overlong text and sends nothing, or
    // warns about blanks and empties.
    void returnKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("alert");
        const QString u200 = QString(200, 'x');
        QTest::newRow("blanks") << "  \n " << QStringList{} << "" << true;
        QTest::newRow("untrimmed") << " 你好 " << QStringList{" 你好 "} << "" << false;
        QTest::newRow("200") << u200 << QStringList{u200} << "" << false;
        QTest::newRow("201") << u200 + "y" << QStringList{} << u200 << false;
        // 199 plus a two-QChar face is 201. A cut at 200 would fall inside the pair, so the face
        // goes as a whole and 199 remain.
        QTest::newRow("cut through an emoji")
            << QString(199, 'x') + face() << QStringList{} << QString(199, 'x') << false;
    }
    void returnKey()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sent);
        QFETCH(QString, left);
        QFETCH(bool, alert);
        // setText does not cut; if it did, the 201 row would hold 200 here and Return would send
        // it.
        input()->setText(text);
        pressReturn();
        QCOMPARE(screen->sent, sent);
        QCOMPARE(input()->text(), left);
        const auto alerts = kit::SystemAlert::visibleAlerts();
        QCOMPARE(alerts.size(), alert ? 1 : 0);
        if (alert) {
            QCOMPARE(alerts[0]->message(), QString("发送消息不能为空!"));
            QCOMPARE(alerts[0]->buttonTitles(), QStringList{"确定"});
            QCOMPARE(alerts[0]->title(), QString());
            alerts[0]->dismissWithClickedButtonIndex(0, false);
        }
    }

    void typingIsCutTo200()
    {
        paste(QString(250, 'p'));
        QCOMPARE(input()->text().size(), 200);
        input()->setText(QString(199, 'q'));
        paste(face());
        QCOMPARE(input()->text(), QString(199, 'q'));  // the emoji would be split: it goes

        // A pending composition is left alone until it is committed.
        input()->setText(QString(198, 'r'));
        input()->setSelectedRange({198, 0});
        QVERIFY(input()->becomeFirstResponder());
        // Preedit text is not part of the field's text. The second event commits three characters
        // while "hao" is still being composed, so 198 becomes 201 and stays uncut; the last one
        // commits one more with nothing pending, and 202 is cut to 200.
        QInputMethodEvent compose("ni", {});
        QCoreApplication::sendEvent(input()->editor(), &compose);
        QInputMethodEvent partly("hao", {});
        partly.setCommitString("你好吗");
        QCoreApplication::sendEvent(input()->editor(), &partly);
        QCOMPARE(input()->text().size(), 201);
        QInputMethodEvent commit;
        commit.setCommitString("好");
        QCoreApplication::sendEvent(input()->editor(), &commit);
        QCOMPARE(input()->text().size(), 200);
    }

    void emojiPanelKeys()
    {
        auto* panel = qobject_cast<DXFaceView*>(bar->faceView());
        QVERIFY(panel->stringIsFace(face()));
        input()->setText(QString(199, 'a'));
        // The flag chooses: false inserts the face, true deletes backwards. The limit looks at the
        // length before the insert, so 199 lets two QChars in and the text ends at 201.
        bar->selectedFacialView(face(), false);
        QCOMPARE(input()->text().size(), 201);  // allowed from 199
        bar->selectedFacialView(face(), false);
        bar->selectedFacialView(QString(), true);
        QCOMPARE(input()->text().size(), 201);  // at 200 or more nothing, delete included

        input()->setText("ab" + face());
        bar->selectedFacialView(QString(), true);
        QCOMPARE(input()->text(), QString("ab"));
        bar->selectedFacialView(QString(), true);
        QCOMPARE(input()->text(), QString("a"));
        input()->setText("a" + kUnicorn);
        bar->selectedFacialView(QString(), true);
        QCOMPARE(input()->text(), QString("a"));
        bar->selectedFacialView(QString(), true);
        bar->selectedFacialView(QString(), true);
        QCOMPARE(input()->text(), QString());
        // Five presses changed the text: one insert and four deletes. At least five, since setText
        // may report changes as well.
        QVERIFY(screen->heard.count("didChange") >= 5);

        // The send key sends blanks too, and nothing when empty.
        bar->sendFace();
        // The call before this one found the field empty. Blanks go out from here, while Return
        // answers them with an alert.
        input()->setText("   ");
        bar->sendFace();
        QCOMPARE(screen->sent, QStringList{"   "});
        QCOMPARE(input()->text(), QString());
        input()->setText(QString(205, 'z'));
        bar->sendFace();
        QCOMPARE(input()->text().size(), 200);
        QCOMPARE(screen->sent.size(), 1);
    }

    void holdToTalk()
    {
        tap(bar->styleChangeButton());
        kit::Button* talk = bar->recordButton();
        // The bar provides the overlay but does not put it on screen, so the test adds it to the
        // window itself. The same overlay serves the later recordings.
        auto* overlay = qobject_cast<DXRecordView*>(bar->recordView());
        QVERIFY(overlay);

        // Released inside after 3 s: both sounds, start and finish.
        talk->sendActionsForControlEvents(kit::ControlEventTouchDown);
        window->addSubview(overlay);  // the screen shows it
        clock->advance(3);
        QCOMPARE(overlay->timeLabel()->text(), QString("03"));
        talk->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(screen->heard.mid(screen->heard.indexOf("start")), (QStringList{"start", "finish"}));
        QCOMPARE(kit::SystemSound::played().size(), 2);
        QVERIFY(!overlay->parentWidget());
        QVERIFY(!bar->isRecording());

        // Held for 60 s: finished once at tick 60; the late release does nothing.
        screen->heard.clear();
        talk->sendActionsForControlEvents(kit::ControlEventTouchDown);
        clock->advance(59);
        QVERIFY(bar->isRecording());
        clock->advance(1);
        QVERIFY(!bar->isRecording());
        QCOMPARE(screen->heard, (QStringList{"start", "finish"}));
        QCOMPARE(kit::SystemSound::played().size(), 4);
        // Both kinds of release, since the finger may be anywhere when the limit hits; recording
        // is already off, so neither adds a second finish.
        talk->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        talk->sendActionsForControlEvents(kit::ControlEventTouchUpOutside);
        clock->advance(5);
        QCOMPARE(screen->heard, (QStringList{"start", "finish"}));
        QCOMPARE(kit::SystemSound::played().size(), 4);

        // Out and back, then out and released there: only the cancel, no sound.
        screen->heard.clear();
        talk->sendActionsForControlEvents(kit::ControlEventTouchDown);
        talk->sendActionsForControlEvents(kit::ControlEventTouchDragExit);
        QCOMPARE(overlay->textLabel()->text(), QString("松开手指，取消发送"));
        talk->sendActionsForControlEvents(kit::ControlEventTouchDragEnter);
        QCOMPARE(overlay->textLabel()->text(), QString("手指上滑，取消发送"));
        talk->sendActionsForControlEvents(kit::ControlEventTouchDragExit);
        talk->sendActionsForControlEvents(kit::ControlEventTouchUpOutside);
        QCOMPARE(screen->heard, (QStringList{"start", "out", "in", "out", "cancel"}));
        // Four from the two finished recordings plus the start sound of this one.
        QCOMPARE(kit::SystemSound::played().size(), 5);

        // Cancelled by the screen: no callback, both timers stopped.
        screen->heard.clear();
        talk->sendActionsForControlEvents(kit::ControlEventTouchDown);
        // Added once more, because the first finish took it out of the window; otherwise the
        // parent check below would prove nothing.
        window->addSubview(overlay);
        bar->cancelTouchRecord();
        QVERIFY(!overlay->parentWidget());
        QVERIFY(!overlay->isCounting());
        // Past the 60 second limit: a count still running would have finished the recording and
        // been heard.
        clock->advance(70);
        QCOMPARE(screen->heard, QStringList{"start"});
    }

    void delegateWithoutOptionalMethods()
    {
        // The finish callback is not in this set, so the last check can show that the bar asks
        // about methods one by one.
        screen->missing = {DXMessageToolBarDelegate::DidSendText,
                           DXMessageToolBarDelegate::DidChangeFrameToHeight,
                           DXMessageToolBarDelegate::DidStartRecordingVoiceAction,
                           DXMessageToolBarDelegate::DidStyleChangeToRecord};
        input()->setText("留着");
        pressReturn();
        bar->sendFace();
        QCOMPARE(input()->text(), QString("留着"));
        QVERIFY(screen->sent.isEmpty());
        tap(bar->faceButton());
        // Read without settle: the frame has its final height once the tap returns, and it grows
        // even though the delegate is not told.
        QCOMPARE(bar->frame().height(), 246.0);
        QVERIFY(screen->heights.isEmpty());
        tap(bar->styleChangeButton());
        bar->recordButton()->sendActionsForControlEvents(kit::ControlEventTouchDown);
        bar->recordButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(screen->heard.filter("style").size(), 0);
        QCOMPARE(screen->heard.filter("start").size(), 0);
        QCOMPARE(screen->heard.filter("finish").size(), 1);
    }
};

KT_TEST(TestDXMessageToolBar)
#include "tst_DXMessageToolBar.moc"
