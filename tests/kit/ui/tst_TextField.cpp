/*
 * Drives the text field, the text view and the simulated keyboard with real Qt key, mouse,
 * clipboard and input method events, then checks text, delegate questions, notifications and
 * geometry. Field and view share one table of edits and one templated check, in which a recording
 * delegate refuses and then allows each edit. The keyboard tests follow the first responder as it
 * moves between inputs and compare the show and hide notifications as short strings. The keyboard
 * is one shared object, so those tests end with their input resigned, and the one that changes its
 * height sets it back to 216.
 */
#include "ScrollTestUtil.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/KeyboardKeys.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "support/TestRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Records every veto question and answers with `allow`.
struct Veto : QObject, kit::TextFieldDelegate, kit::TextViewDelegate {
    // The answer given to both veto methods. The QObject base lets the same object also serve as
    // notification observer and action target.
    bool allow = true;
    QList<kit::TextRange> ranges;
    QStringList replacements;
    // The input's text at the moment of the question, taken before inside can change it.
    QStringList textsSeen;
    std::function<void()> inside;  // runs inside the veto
    int returns = 0;

    // Both veto methods end in record(), so the field and the view can be checked by the same
    // code. The text is read from the input itself, which shows whether the question came before
    // the edit.
    bool shouldChangeCharactersInRange(kit::TextField* f, kit::TextRange r, const QString& s) override
    {
        return record(f->text(), r, s);
    }
    bool shouldChangeTextInRange(kit::TextView* v, kit::TextRange r, const QString& s) override
    {
        return record(v->text(), r, s);
    }
    // Set to false, it makes a field refuse to become first responder; the Tab test uses this.
    bool beginning = true;
    bool textFieldShouldBeginEditing(kit::TextField*) override { return beginning; }
    bool textFieldShouldReturn(kit::TextField*) override
    {
        ++returns;
        return true;
    }
    // Stores the question before it runs inside, so the callback may read replacements.last().
    // allow is read last, which means the callback could still change the answer.
    bool record(const QString& text, kit::TextRange r, const QString& s)
    {
        textsSeen << text;
        ranges << r;
        replacements << s;
        if (inside)
            inside();
        return allow;
    }
};

// Turns an action word from the table into events on the inner Qt editor. What follows "key:" (4
// characters) is typed and what follows "paste:" (6 characters) is pasted; an unknown word does
// nothing.
void perform(QWidget* editor, const QString& action)
{
    if (action.startsWith("key:")) {
        QTest::keyClicks(editor, action.mid(4));
    } else if (action == "backspace") {
        QTest::keyClick(editor, Qt::Key_Backspace);
    } else if (action == "delete") {
        QTest::keyClick(editor, Qt::Key_Delete);
    } else if (action == "return") {
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (action.startsWith("paste:")) {
        // Replaces the contents of the application's clipboard, then pastes by shortcut so that
        // the edit takes the same way as a user's.
        QGuiApplication::clipboard()->setText(action.mid(6));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
}

// location and length are the range the veto has to be shown, in the old text; result is the text
// after an allowed edit. Positions count UTF-16 units, as QString does.
void addEditRows()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");  // 0: the cursor at selStart
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("type at the end") << "hello" << 5 << 0 << "key:x" << 5 << 0 << "x"
                                     << "hellox";
    // Comparing "aaa" with "aaaa" cannot tell where the letter went in. The expected range {1, 0}
    // demands the real cursor position.
    QTest::newRow("type inside a run of one letter") << "aaa" << 1 << 0 << "key:a" << 1 << 0 << "a"
                                                     << "aaaa";
    QTest::newRow("backspace") << "hello" << 5 << 0 << "backspace" << 4 << 1 << ""
                               << "hell";
    // Removing either "a" of "aab" leaves "ab", so the range {0, 1} is what shows that the letter
    // before the cursor was meant.
    QTest::newRow("backspace in a run") << "aab" << 1 << 0 << "backspace" << 0 << 1 << ""
                                        << "ab";
    // The emoji takes two UTF-16 units, so the text has length 3 and one backspace at 3 has to
    // report {1, 2}, not half a character.
    QTest::newRow("backspace over an emoji") << "a😀" << 3 << 0 << "backspace" << 1 << 2 << ""
                                             << "a";
    QTest::newRow("delete forward") << "hello" << 0 << 0 << "delete" << 0 << 1 << ""
                                    << "ello";
    // The selection {1, 3} covers "ell"; "h" + "abc" + "o" gives "habco". It has to arrive as one
    // replacement, not as a deletion and an insertion.
    QTest::newRow("paste over a selection") << "hello" << 1 << 3 << "paste:abc" << 1 << 3 << "abc"
                                            << "habco";
    QTest::newRow("paste at the cursor") << "ab" << 1 << 0 << "paste:中文" << 1 << 0 << "中文"
                                         << "a中文b";
    QTest::newRow("type over everything") << "hello" << 0 << 5 << "key:z" << 0 << 5 << "z"
                                          << "z";
}

// The field is set up through its QLineEdit, where an empty selection is expressed as a cursor
// position.
void select(kit::TextField& field, int start, int length)
{
    if (length > 0)
        field.editor()->setSelection(start, length);
    else
        field.editor()->setCursorPosition(start);
}

// The view takes the range as it is; a length of 0 places the cursor.
void select(kit::TextView& view, int start, int length)
{
    view.setSelectedRange({start, length});
}

// Runs one row of addEditRows() on a field or a text view, refused and then allowed:
// the veto sees the edit and the old text; only an allowed edit changes the text and
// is announced (notification, and a field's editing-changed event).
template <class Input>
void checkEditRow(const QString& notification)
{
    // QFETCH finds a column by the variable's name in the row now running, so it works in a helper
    // too, but these names have to match those in addEditRows().
    QFETCH(QString, initial);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, action);
    QFETCH(int, location);
    QFETCH(int, length);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    // Input and delegate are made anew for each answer, so nothing from the refused pass reaches
    // the allowed one.
    for (const bool allow : {false, true}) {
        Input input(QRectF(0, 0, 200, 100));
        Veto veto;
        veto.allow = allow;
        input.setDelegate(&veto);
        // The delegate is already in place, so the one-entry comparisons below also prove that
        // setting text and selection from code asks no question.
        input.setText(initial);
        select(input, selStart, selLength);
        int notifications = 0;
        int events = 0;
        // Added after setText(), so the count covers just what the edit itself posts.
        kit::NotificationCenter::defaultCenter().addObserver(
            &veto, notification, [&](const kit::Notification&) { ++notifications; }, &input);
        // For a text view this branch is discarded at compile time, so the view needs no
        // addAction(); events then stays unused.
        if constexpr (std::is_same_v<Input, kit::TextField>)
            input.addAction(
                &veto, [&](kit::Control*) { ++events; }, kit::ControlEventEditingChanged);

        perform(input.editor(), action);
        // Comparing the whole list demands exactly one question per edit. The extra parentheses
        // keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(veto.ranges, (QList<kit::TextRange>{{location, length}}));
        QCOMPARE(veto.replacements, QStringList{replacement});
        QCOMPARE(veto.textsSeen, QStringList{initial});  // the text before the edit
        QCOMPARE(input.text(), allow ? result : initial);
        QCOMPARE(notifications, allow ? 1 : 0);
        if constexpr (std::is_same_v<Input, kit::TextField>)
            QCOMPARE(events, allow ? 1 : 0);
    }
}

}  // namespace

class TestTextField : public QObject {
    Q_OBJECT
private slots:
    void vetoSeesEveryEditAndARefusalKeepsTheText_data() { addEditRows(); }
    void vetoSeesEveryEditAndARefusalKeepsTheText()
    {
        checkEditRow<kit::TextField>(kit::UITextFieldTextDidChangeNotification);
    }

    void aTextSetInsideTheVetoStays()
    {
        // A formatting delegate sets its own text and refuses the raw edit.
        kit::TextField field(QRectF(0, 0, 200, 30));
        Veto veto;
        veto.allow = false;
        // Typing "b" after "a" first records "b", then runs this: "a" + "-" + "B" sets "a-B". The
        // refusal that follows has to drop the raw "b" without bringing back the old "a".
        veto.inside = [&] { field.setText(field.text() + "-" + veto.replacements.last().toUpper()); };
        field.setDelegate(&veto);
        field.setText("a");
        field.editor()->setCursorPosition(1);
        QTest::keyClicks(field.editor(), "b");
        QCOMPARE(field.text(), QString("a-B"));
        // The cursor belongs after the new text, at 3, and not at 1, where it stood before the
        // key.
        QCOMPARE(field.editor()->cursorPosition(), 3);
    }

    void compositionIsMarkedTextUntilCommitted()
    {
        kit::TextField field(QRectF(0, 0, 200, 30));
        Veto veto;
        field.setDelegate(&veto);
        int notifications = 0;
        // Registered without a sender, unlike in checkEditRow(); this field is the one input the
        // test edits.
        kit::NotificationCenter::defaultCenter().addObserver(
            &veto, kit::UITextFieldTextDidChangeNotification,
            [&](const kit::Notification&) { ++notifications; });

        // An event with preedit text and no commit string: the letters are shown as being composed
        // but are not yet part of the text.
        QInputMethodEvent preedit("zhong", {});
        QCoreApplication::sendEvent(field.editor(), &preedit);
        QVERIFY(field.hasMarkedText());
        QCOMPARE(field.markedText(), QString("zhong"));
        QCOMPARE(field.text(), QString());
        QVERIFY(veto.ranges.isEmpty());  // composing is no edit yet

        veto.allow = false;
        // With no preedit and a commit string, the event ends the composition. Even when the
        // delegate refuses the text, the marked text has to go, or the field would seem to be
        // composing still.
        QInputMethodEvent refused;
        refused.setCommitString("中");
        QCoreApplication::sendEvent(field.editor(), &refused);
        QVERIFY(!field.hasMarkedText());
        QCOMPARE(field.text(), QString());

        veto.allow = true;
        QInputMethodEvent commit;
        commit.setCommitString("中");
        QCoreApplication::sendEvent(field.editor(), &commit);
        QCOMPARE(field.text(), QString("中"));
        // Both commits were put to the delegate, while the single notification below belongs to
        // the allowed one.
        QCOMPARE(veto.replacements, (QStringList{"中", "中"}));
        QCOMPARE(notifications, 1);
    }

    void primaryInputLanguageCanBeFixed()
    {
        kit::setPrimaryInputLanguage("zh-Hans");
        QCOMPARE(kit::primaryInputLanguage(), QString("zh-Hans"));
        // Ends the fixed setting, after which some language still has to be reported.
        kit::setPrimaryInputLanguage({});
        QVERIFY(!kit::primaryInputLanguage().isEmpty());
        // On a machine whose input method is Chinese, "zh-Hans" is a proper answer even without
        // the fixed setting, so it counts as a failure just elsewhere.
        QVERIFY(kit::primaryInputLanguage() != "zh-Hans" ||
                QGuiApplication::inputMethod()->locale().language() == QLocale::Chinese);
    }

    void returnKeyAsksTheDelegateAndNeverTypes()
    {
        kit::TextField field(QRectF(0, 0, 200, 30));
        Veto veto;
        field.setDelegate(&veto);
        int endOnExit = 0;
        field.addAction(
            &field, [&](kit::Control*) { ++endOnExit; }, kit::ControlEventEditingDidEndOnExit);
        // With this on, Return does nothing while the field is empty: the first press reaches no
        // delegate, the second, with "go" in the field, does.
        field.setEnablesReturnKeyAutomatically(true);
        perform(field.editor(), "return");
        QCOMPARE(veto.returns, 0);  // no text: Return is off
        field.setText("go");
        perform(field.editor(), "return");
        QCOMPARE(veto.returns, 1);
        QCOMPARE(endOnExit, 1);
        QCOMPARE(field.text(), QString("go"));
        // In a field Return is not an edit, so no veto question is asked. The text view differs:
        // there it arrives as "\n".
        QVERIFY(veto.ranges.isEmpty());
    }

    void styledRangesColourPartOfTheText()
    {
        kit::TextField field(QRectF(0, 0, 240, 30));
        field.setBackgroundColor(Qt::white);
        field.setTextColor(Qt::black);
        // Counts clearly red pixels. White fails on its green and blue, black on its red, and so
        // do many of the pale or dark pixels at the letters' edges.
        auto redPixels = [&field] {
            const QImage image = field.grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() > 160 && c.green() < 90 && c.blue() < 90;
                }
            return count;
        };
        kit::AttributedText styled("MMMM WWWW");
        // The text has 9 characters, so the colour covers the four from 5 on, "WWWW".
        styled.addColor(5, 40, Qt::red);  // clamped to the text
        field.setAttributedText(styled);
        QCOMPARE(field.text(), QString("MMMM WWWW"));
        QCOMPARE(field.attributedText(), styled);
        QVERIFY(redPixels() > 0);
        // A new text drops the styles.
        field.setText("MMMM WWWW");
        // The string set was the same as before, so the styles have to go even when the characters
        // do not change.
        QCOMPARE(field.attributedText().ranges().size(), 0);
        QCOMPARE(redPixels(), 0);
    }

    void secureEntryTogglesWithoutLosingText()
    {
        kit::TextField field(QRectF(0, 0, 200, 30));
        field.setText("secret");
        field.setSecureTextEntry(true);
        // Secure entry changes how the editor shows the text, not the text itself, which is why it
        // can be switched back without loss.
        QCOMPARE(field.editor()->echoMode(), QLineEdit::Password);
        field.setSecureTextEntry(false);
        QCOMPARE(field.editor()->echoMode(), QLineEdit::Normal);
        QCOMPARE(field.text(), QString("secret"));
    }
};

class TestTextView : public QObject {
    Q_OBJECT
private slots:
    // The same rows as for the field, so a new row in addEditRows() is run against both inputs.
    void vetoSeesEveryEditAndARefusalKeepsTheText_data() { addEditRows(); }
    void vetoSeesEveryEditAndARefusalKeepsTheText()
    {
        checkEditRow<kit::TextView>(kit::UITextViewTextDidChangeNotification);
    }

    void returnArrivesAsANewline()
    {
        kit::TextView view(QRectF(0, 0, 200, 100));
        Veto veto;
        veto.allow = false;  // a chat input sends on Return instead of breaking the line
        view.setDelegate(&veto);
        view.setText("hi");
        view.setSelectedRange({2, 0});
        perform(view.editor(), "return");
        // Return at the end of "hi" is an ordinary edit here, an insertion of "\n" at {2, 0}. As
        // the delegate refuses, the text stays on one line.
        QCOMPARE(veto.replacements, QStringList{"\n"});
        QCOMPARE(veto.ranges, (QList<kit::TextRange>{{2, 0}}));
        QCOMPARE(view.text(), QString("hi"));
    }

    void compositionIsMarkedText()
    {
        kit::TextView view(QRectF(0, 0, 200, 100));
        QInputMethodEvent preedit("ni", {});
        QCoreApplication::sendEvent(view.editor(), &preedit);
        QVERIFY(view.hasMarkedText());
        QCOMPARE(view.text(), QString());
        // No delegate is set in this test, so the committed text goes in without a question.
        QInputMethodEvent commit;
        commit.setCommitString("你");
        QCoreApplication::sendEvent(view.editor(), &commit);
        QVERIFY(!view.hasMarkedText());
        QCOMPARE(view.text(), QString("你"));
    }
};

class TestKeyboard : public QObject {
    Q_OBJECT
    struct Seen : QObject {
        // Show and hide notifications in the order they came, each as name, height and duration,
        // such as "show 216 0.25". One comparison then checks order, count and values together.
        QStringList events;
        Seen()
        {
            // The observers are tied to this object and name no sender, so a Seen has to be made
            // before the focus changes it is to record.
            for (const QString& name :
                 {kit::UIKeyboardWillShowNotification, kit::UIKeyboardWillHideNotification})
                kit::NotificationCenter::defaultCenter().addObserver(
                    this, name, [this](const kit::Notification& n) {
                        // Two names are registered, so whatever is not the show notification is
                        // the hide one. A value absent from userInfo would read as 0.
                        events << QString("%1 %2 %3")
                                      .arg(n.name == kit::UIKeyboardWillShowNotification ? "show" : "hide")
                                      .arg(n.userInfo.value(kit::UIKeyboardHeightKey).toDouble())
                                      .arg(n.userInfo.value(kit::UIKeyboardDurationKey).toDouble());
                    });
        }
    };

private slots:
    void focusChangesPostWillShowAndWillHide()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        auto* name = new kit::TextField(QRectF(10, 10, 200, 30), &window);
        auto* password = new kit::TextField(QRectF(10, 50, 200, 30), &window);
        auto* comment = new kit::TextView(QRectF(10, 90, 200, 100), &window);
        Seen seen;
        int nameEnded = 0;
        name->addAction(
            &seen, [&](kit::Control*) { ++nameEnded; }, kit::ControlEventEditingDidEnd);

        QVERIFY(name->becomeFirstResponder());
        QVERIFY(kit::Keyboard::shared().isVisible());
        QVERIFY(password->becomeFirstResponder());  // moving on: shown again, never hidden between
        QVERIFY(!name->isFirstResponder());
        QCOMPARE(nameEnded, 1);
        // Changed while the keyboard is up. That posts no show or hide by itself, but the next
        // show and the hide carry 260, as the list below demands.
        kit::Keyboard::shared().setHeight(260);
        QVERIFY(comment->becomeFirstResponder());
        QVERIFY(comment->resignFirstResponder());
        QVERIFY(!kit::Keyboard::shared().isVisible());
        // The height belongs to the shared keyboard, and the tests after this one count on 216.
        kit::Keyboard::shared().setHeight(216);
        QCOMPARE(seen.events,
                 (QStringList{"show 216 0.25", "show 216 0.25", "show 260 0.25", "hide 260 0.25"}));
    }

    void anInputThatWillNotEndKeepsTheKeyboard()
    {
        struct Stubborn : QObject, kit::TextFieldDelegate {
            bool textFieldShouldEndEditing(kit::TextField*) override { return false; }
        } stubborn;
        kit::View window(QRectF(0, 0, 320, 568));
        auto* first = new kit::TextField(QRectF(10, 10, 200, 30), &window);
        auto* second = new kit::TextField(QRectF(10, 50, 200, 30), &window);
        first->setDelegate(&stubborn);
        Seen seen;
        QVERIFY(first->becomeFirstResponder());
        // Taking over needs the first field to end editing. It refuses, so the call fails, the
        // keyboard keeps its responder and no second show is posted.
        QVERIFY(!second->becomeFirstResponder());
        QVERIFY(first->isFirstResponder());
        QVERIFY(!second->isFirstResponder());
        QCOMPARE(kit::Keyboard::shared().firstResponder(), first);
        QCOMPARE(seen.events, QStringList{"show 216 0.25"});
        // Without the delegate the field can resign, which leaves the shared keyboard free for the
        // next test.
        first->setDelegate(nullptr);
        QVERIFY(first->resignFirstResponder());
    }

    // The keyboard a screen is told of takes the accessory in, as the platform's does: a
    // screen that keeps a field above the keyboard keeps it above the accessory too.
    void accessoryViewSitsAboveTheKeyboard()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        auto* field = new kit::TextField(QRectF(10, 10, 200, 30), &window);
        auto* bar = new kit::View(QRectF(0, 0, 320, 44));
        field->setInputAccessoryView(bar);
        // This window is not shown in the test, so isVisible() would be false throughout.
        // isVisibleTo() asks whether the view would appear if the window did.
        QVERIFY(!bar->isVisibleTo(&window));
        Seen seen;
        QList<QRectF> frames;
        kit::NotificationCenter::defaultCenter().addObserver(
            &seen, kit::UIKeyboardWillChangeFrameNotification, [&frames](const kit::Notification& n) {
                frames << n.userInfo.value(kit::UIKeyboardFrameEndUserInfoKey).toRectF();
            });

        field->becomeFirstResponder();
        // 216 for the keys plus 44 for the accessory gives 260.
        QCOMPARE(seen.events, QStringList{"show 260 0.25"});
        QCOMPARE(frames.value(0).height(), 260.0);
        QCOMPARE(bar->parentWidget(), &window);
        QVERIFY(bar->isVisibleTo(&window));
        // Measured from the bottom of the 568 high window, the panel starts at 352 and the
        // accessory, 44 high, at 308.
        QCOMPARE(bar->frame(), QRectF(0, 568 - 216 - 44, 320, 44));
        auto* panel = window.findChild<QWidget*>("kitSimulatedKeyboard");
        QVERIFY(panel && panel->isVisibleTo(&window));
        QCOMPARE(panel->geometry(), QRect(0, 568 - 216, 320, 216));

        field->resignFirstResponder();
        QCOMPARE(seen.events, (QStringList{"show 260 0.25", "hide 260 0.25"}));
        QVERIFY(!bar->isVisibleTo(&window));
        QVERIFY(!panel->isVisibleTo(&window));
        delete field;  // takes its accessory with it
        QVERIFY(window.findChildren<kit::View*>().size() <= 1);
    }

    // A screen asks for the keyboard as it loads, before its view stands in the window:
    // the panel and the accessory go to the window once the input is shown there (not to
    // the screen's own view, under the navigation bar), and the keys reach the input.
    void anInputAskingBeforeItsScreenIsShownGetsTheKeys()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        window.show();
        // Qt gives keyboard focus within the active window, so the checks on typed keys have to
        // wait for it.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* screen = new kit::View(QRectF(0, 0, 320, 504));
        auto* field = new kit::TextField(QRectF(10, 10, 200, 30), screen);
        auto* bar = new kit::View(QRectF(0, 0, 320, 44));
        field->setInputAccessoryView(bar);
        QVERIFY(field->becomeFirstResponder());
        // The panel the screen got first is moved, not deleted: it goes while Qt is
        // showing the screen's children from a list of them it took before.
        const QPointer<QWidget> early = screen->findChild<QWidget*>("kitSimulatedKeyboard");

        // QWidget::setParent() hides the widget and moves it to (0, 0), so move() and show() have
        // to come after it.
        screen->setParent(&window);
        screen->move(0, 64);
        screen->show();
        auto* panel = window.findChild<QWidget*>("kitSimulatedKeyboard");
        QVERIFY(panel && panel->isVisibleTo(&window));
        // The QPointer turns null if its widget is deleted, so this tells a moved panel from a new
        // one with the same name.
        QVERIFY(early);
        QCOMPARE(panel, early.data());
        QCOMPARE(panel->parentWidget(), &window);
        // In the window's coordinates. Inside the screen, which starts at 64, the panel would
        // stand somewhere else.
        QCOMPARE(panel->geometry(), QRect(0, 568 - 216, 320, 216));
        QCOMPARE(bar->parentWidget(), &window);
        QCOMPARE(bar->frame(), QRectF(0, 568 - 216 - 44, 320, 44));
        // Focus may arrive through the event loop, so this polls instead of checking once.
        QTRY_VERIFY(field->editor()->hasFocus());
        // Sent to whatever widget has the focus, not to the field's editor, so the text shows
        // where a user's keys would go.
        QTest::keyClicks(QApplication::focusWidget(), "hi");
        QCOMPARE(field->text(), QString("hi"));
        QVERIFY(field->resignFirstResponder());
        QVERIFY(!panel->isVisibleTo(&window));
    }

    // The panel looks like the phone's keyboard: its keys drawn in rows on the grey,
    // each inside the panel and clear of the others, on the narrow and the wider phone.
    void thePanelDrawsThePhonesKeys_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("320") << 320;
        QTest::newRow("375") << 375;
    }
    void thePanelDrawsThePhonesKeys()
    {
        QFETCH(int, width);
        kit::View window(QRectF(0, 0, width, 568));
        auto* field = new kit::TextField(QRectF(10, 10, 200, 30), &window);
        field->becomeFirstResponder();
        auto* panel = window.findChild<QWidget*>("kitSimulatedKeyboard");
        QVERIFY(panel);
        // The layout is worked out from the panel's size alone, so it can be checked without
        // reading pixels.
        const QList<kit::KeyboardKey> keys = kit::keyboardKeys(panel->size());
        QString labels;
        for (const kit::KeyboardKey& key : keys)
            labels += key.label + ' ';
        QCOMPARE(labels, QString("q w e r t y u i o p a s d f g h j k l ⇧ z x c v b n m ⌫ 123 空格 换行 "));
        const QRectF area(QPointF(0, 0), panel->size());
        for (int i = 0; i < keys.size(); ++i) {
            QVERIFY2(area.contains(keys.at(i).frame), qPrintable(keys.at(i).label));
            QVERIFY(keys.at(i).frame.width() >= 20);
            // QRectF::intersects() is false for rectangles that merely share an edge, so keys may
            // touch but not overlap.
            for (int j = i + 1; j < keys.size(); ++j)
                QVERIFY2(!keys.at(i).frame.intersects(keys.at(j).frame), qPrintable(keys.at(i).label));
        }
        // Drawn: inside each key's corner the key's face, not the panel's grey.
        const QImage shot = window.grab(panel->geometry()).toImage();
        // Takes the panel's own colour from its corner, which holds as long as no key reaches (1,
        // 1).
        const QColor grey = shot.pixelColor(1, 1);
        for (const kit::KeyboardKey& key : keys)
            QVERIFY2(shot.pixelColor((key.frame.topLeft() + QPointF(6, 6)).toPoint()) != grey,
                     qPrintable(key.label));
        field->resignFirstResponder();
    }

    // The return key reads as a Chinese phone names it for the input being typed in.
    void theReturnKeyReadsAsTheInputsType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("default") << int(kit::TextField::ReturnKeyDefault) << QStringLiteral("换行");
        QTest::newRow("go") << int(kit::TextField::ReturnKeyGo) << QStringLiteral("前往");
        QTest::newRow("next") << int(kit::TextField::ReturnKeyNext) << QStringLiteral("下一项");
        QTest::newRow("search") << int(kit::TextField::ReturnKeySearch) << QStringLiteral("搜索");
        QTest::newRow("send") << int(kit::TextField::ReturnKeySend) << QStringLiteral("发送");
        QTest::newRow("done") << int(kit::TextField::ReturnKeyDone) << QStringLiteral("完成");
    }
    void theReturnKeyReadsAsTheInputsType()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        kit::View window(QRectF(0, 0, 320, 568));
        auto* field = new kit::TextField(QRectF(10, 10, 200, 30), &window);
        auto* comment = new kit::TextView(QRectF(10, 50, 200, 100), &window);
        // Fixed at Send for every row, so moving to the view has to change the title in all rows
        // but the "send" one.
        comment->setReturnKeyType(kit::TextView::ReturnKeySend);
        field->setReturnKeyType(kit::TextField::ReturnKeyType(type));
        QVERIFY(field->becomeFirstResponder());
        QCOMPARE(kit::Keyboard::shared().firstResponder()->returnKeyTitle(), title);
        auto* panel = window.findChild<QWidget*>("kitSimulatedKeyboard");
        QVERIFY(panel);
        // The title handed in becomes the label of the last key.
        QCOMPARE(kit::keyboardKeys(panel->size(), title).last().label, title);
        QVERIFY(comment->becomeFirstResponder());
        QCOMPARE(kit::Keyboard::shared().firstResponder()->returnKeyTitle(), QStringLiteral("发送"));
        comment->resignFirstResponder();
    }

    // Tab after one field goes on to the next, as on any desktop form, and what is typed
    // next lands there; Shift+Tab goes back; hidden, disabled and refusing inputs are
    // passed over, and with no other input the field keeps the keyboard.
    void tabMovesToTheNextInputAndLosesNothing()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        // Made out of reading order: Tab follows the screen, not the making.
        auto* password = new kit::TextField(QRectF(10, 60, 200, 30), &window);
        auto* phone = new kit::TextField(QRectF(10, 20, 200, 30), &window);
        // The hidden and the disabled field lie at 40 and 45, between phone at 20 and password at
        // 60, so one Tab from phone has to pass over both.
        auto* hidden = new kit::TextField(QRectF(10, 40, 200, 10), &window);
        hidden->hide();
        auto* off = new kit::TextField(QRectF(10, 45, 200, 10), &window);
        off->setEnabled(false);
        auto* button = new QPushButton(&window);
        button->setGeometry(10, 100, 100, 30);
        // Last in reading order. It is shown and enabled but declines editing, so Tab from
        // password has to go round to phone.
        auto* refusing = new kit::TextField(QRectF(10, 140, 200, 30), &window);
        Veto veto;
        veto.beginning = false;
        refusing->setDelegate(&veto);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::mouseClick(phone->editor(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(phone->isFirstResponder());
        QTest::keyClicks(QApplication::focusWidget(), "138");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(password->isFirstResponder());
        QVERIFY(password->editor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "secret");
        QCOMPARE(password->text(), QStringLiteral("secret"));
        QCOMPARE(phone->text(), QStringLiteral("138"));
        QVERIFY(kit::Keyboard::shared().isVisible());

        // Past the last input the form begins again; back again with Shift+Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(phone->isFirstResponder());
        // Going back from the first input wraps too, past the refusing field to password.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(password->isFirstResponder());

        // The only input there is keeps the keyboard and the typing.
        phone->hide();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(password->isFirstResponder());
        QTest::keyClicks(QApplication::focusWidget(), "!");
        // The "!" is appended to "secret": Tab neither typed anything nor left the text selected
        // to be overwritten.
        QCOMPARE(password->text(), QStringLiteral("secret!"));
        QVERIFY(password->resignFirstResponder());
    }

    void aTapOutsideTheInputsEndsEditing()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        auto* field = new kit::TextField(QRectF(10, 10, 200, 30), &window);
        auto* background = new kit::View(QRectF(0, 100, 320, 300), &window);
        kit::Keyboard::shared().dismissOnTapOutside(&window);
        Seen seen;

        field->becomeFirstResponder();
        // A tap inside the input has to leave it editing and, as the event list shows, posts
        // nothing.
        kt::test::tap(field->editor(), QPointF(5, 5));
        QVERIFY(field->isFirstResponder());
        // This point is at y 150 in the window, clear of both the field and the panel, which
        // starts at 352.
        kt::test::tap(background, QPointF(50, 50));
        QVERIFY(!field->isFirstResponder());
        QCOMPARE(seen.events, (QStringList{"show 216 0.25", "hide 216 0.25"}));

        // A screen ends editing from code: only an input in its own subtree resigns.
        field->becomeFirstResponder();
        // The field is a sibling of background, not inside it, so nothing resigns and the call
        // returns false; the window does contain the field.
        QVERIFY(!background->endEditing(true));
        QVERIFY(field->isFirstResponder());
        QVERIFY(window.endEditing(true));
        QVERIFY(!field->isFirstResponder());
    }

    // Qt passes focus along when a window is shown or a focused widget goes away (a
    // closing overlay); on a phone only a tap or code starts editing.
    void focusPassedAlongNeverStartsEditing()
    {
        kit::View window(QRectF(0, 0, 320, 568));
        auto* overlay = new QWidget(&window);
        overlay->setFocusPolicy(Qt::StrongFocus);
        auto* field = new kit::TextField(QRectF(10, 10, 200, 30), &window);
        Seen seen;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!field->isFirstResponder());

        overlay->setFocus(Qt::OtherFocusReason);
        QVERIFY(overlay->hasFocus());
        // Hiding the focused widget makes Qt look for another one to focus, and the field is a
        // candidate. It must not take that as a request to edit.
        overlay->hide();
        QVERIFY(!field->isFirstResponder());
        QVERIFY(seen.events.isEmpty());

        // A real click does start editing, so the checks above do not pass merely because the
        // field cannot be focused.
        QTest::mouseClick(field->editor(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(field->isFirstResponder());
        QVERIFY(field->resignFirstResponder());
    }
};

// One moc include after the registrations serves the three Q_OBJECT classes defined above.
KT_TEST(TestTextField)
KT_TEST(TestTextView)
KT_TEST(TestKeyboard)
#include "tst_TextField.moc"
