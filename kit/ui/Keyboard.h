#pragma once

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <functional>

// The on-screen keyboard, simulated: there is none on the desktop, but screens lay
// themselves out around it. A text input becoming first responder "shows" it: the
// keyboard will-show notification goes out with the end frame's height (216 pt by
// default) and the animation duration (0.25 s), a grey panel of that height covers
// the bottom of the window, and the input's accessory view sits just above it.
// Resigning posts will-hide. Moving from one input to another shows it again without
// hiding it in between, as the platform does.
namespace kit {

// The primary language of the current input mode: "zh-Hans" for simplified Chinese,
// else the input method locale's BCP 47 name. Tests and the debug menu may fix it; it
// reads "emoji" only when one of them (or a future input source) sets that: the desktop
// has no emoji keyboard.
QString primaryInputLanguage();
void setPrimaryInputLanguage(const QString& language);  // empty: follow the input method

// The input mode a text input is typed with, as the platform's text inputs report it.
struct TextInputMode {
    QString primaryLanguage;
};

// What a text field and a text view share: being first responder (which shows the
// keyboard) and the input method's composition state. Each wraps a Qt editor made
// from TextInputEditor below.
class TextInput {
public:
    virtual ~TextInput();
    // The widget that stands for the input in the window (for the keyboard's placement).
    virtual QWidget* inputWidget() = 0;
    virtual QWidget* inputAccessoryView() const = 0;

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return m_editing; }

    // An input-method composition is under way (its pre-edit text is not in the text).
    bool hasMarkedText() const { return !m_markedText.isEmpty(); }
    QString markedText() const { return m_markedText; }
    // The keyboard's current input mode (one for every input: the one keyboard's).
    TextInputMode textInputMode() const { return {primaryInputLanguage()}; }
    // What the keyboard's return key reads for this input, as a Chinese phone names it.
    virtual QString returnKeyTitle() const;

    // Tab and Shift+Tab, as on any desktop form: the next (or previous) text input of the
    // window, in reading order, takes the keyboard; with none to take it this one keeps it,
    // so that nothing typed after is lost.
    void moveToNextInput(bool forward);

protected:
    virtual QWidget* editorWidget() const = 0;
    virtual bool shouldBeginEditing() { return true; }
    virtual void didBeginEditing() {}
    virtual bool shouldEndEditing() { return true; }
    virtual void didEndEditing() {}

private:
    template <class>
    friend class TextInputEditor;
    void editorFocusChanged(bool in, Qt::FocusReason reason);
    void editorShown();

    bool m_editing = false;
    QString m_markedText;
};

// A Qt editor inside a text input: focus moves become first-responder changes, the
// pre-edit of input-method events becomes the marked text, and a Backspace is noted
// so that the edit it makes can be placed before the cursor.
template <class Base>
class TextInputEditor : public Base {
public:
    TextInputEditor(QWidget* parent, TextInput* owner) : Base(parent), m_owner(owner)
    {
        // Editing starts from a tap or from code, never because Qt passed focus along
        // (a window shown, an overlay closed, a focused widget hidden).
        this->setFocusPolicy(Qt::ClickFocus);
    }
    bool deletingBackward() const { return m_deletingBackward; }
    // Sees each key first; returning true swallows it.
    std::function<bool(QKeyEvent*)> keyFilter;
    // Tab moves to the next text input rather than along Qt's focus chain (which holds no
    // input, since editing starts from a tap, and would leave the typing nowhere).
    bool tabMovesToNextInput = false;

protected:
    bool focusNextPrevChild(bool next) override
    {
        if (!tabMovesToNextInput)
            return Base::focusNextPrevChild(next);
        m_owner->moveToNextInput(next);
        return true;
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (keyFilter && keyFilter(event)) {
            event->accept();
            return;
        }
        m_deletingBackward = event->key() == Qt::Key_Backspace;
        Base::keyPressEvent(event);
        m_deletingBackward = false;
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        // The composition left after this event is what those told of the text change
        // see, as on the platform.
        m_owner->m_markedText = event->preeditString();
        Base::inputMethodEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        Base::focusInEvent(event);
        m_owner->editorFocusChanged(true, event->reason());
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        Base::focusOutEvent(event);
        m_owner->editorFocusChanged(false, event->reason());
    }
    void showEvent(QShowEvent* event) override
    {
        Base::showEvent(event);
        m_owner->editorShown();
    }

private:
    TextInput* m_owner;
    bool m_deletingBackward = false;
};

class Keyboard : public QObject {
    Q_OBJECT
public:
    static Keyboard& shared();

    double height() const { return m_height; }
    // While the keyboard is up, a new height posts will-change-frame.
    void setHeight(double height);
    // The keyboard's animation curve as the platform numbers it.
    static constexpr int kAnimationCurve = 7;
    double animationDuration() const { return m_duration; }
    void setAnimationDuration(double seconds) { m_duration = seconds; }
    // The grey stand-in panel; off, only the notifications and the accessory remain.
    bool showsPanel() const { return m_showsPanel; }
    void setShowsPanel(bool shows) { m_showsPanel = shows; }

    bool isVisible() const { return m_current != nullptr; }
    TextInput* firstResponder() const;
    // The keyboard's frame in the coordinates of `window` (its bottom strip).
    QRectF frameInWindow(const QWidget* window) const;

    // Resigns the first responder when it lies in `root`'s subtree (or is root).
    // Returns whether an input resigned. `force` is accepted for the platform's call.
    bool endEditing(QWidget* root, bool force = true);
    // From now on a press on anything in `root` that is not a text input ends editing.
    void dismissOnTapOutside(QWidget* root);

    // Called by the text inputs. False when the current first responder refuses to end
    // editing, in which case the new input does not become first responder.
    bool inputDidBecomeFirstResponder(TextInput* input);
    void inputDidResignFirstResponder(TextInput* input);
    // The first responder now stands in a shown window (a screen asks for the keyboard
    // as it loads, before its view is in one): the panel and accessory go there.
    void inputShown(TextInput* input);
    // Marks a widget (and so its subtree) as part of a text input for tap-outside.
    static void markAsTextInput(QWidget* widget);

signals:
    void visibilityChanged(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Keyboard();
    void post(const QString& name, double height);
    double accessoryHeight() const;
    // Will-change-frame from a keyboard of height `from` (0: down) to one of `to` (0: down).
    void postFrameChange(double from, double to);
    void showPanel(QWidget* window, bool show);
    void showAccessory(bool show);
    bool isInTextInput(const QWidget* widget) const;

    double m_height = 216;
    double m_duration = 0.25;
    bool m_showsPanel = true;
    TextInput* m_current = nullptr;
    QPointer<QWidget> m_currentWidget;
    QPointer<QWidget> m_accessory;
    QPointer<QWidget> m_accessoryHome;
    QPointer<QWidget> m_panel;
    bool m_switching = false;
    bool m_filterInstalled = false;
    QList<QPointer<QWidget>> m_tapRoots;
};

}  // namespace kit
