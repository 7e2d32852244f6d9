/*
 * Keeps track of which text input is being edited and simulates a phone keyboard for it. A
 * TextInput asks its own hooks first, then reports to the shared Keyboard, which makes the
 * previous input resign, moves the drawn panel and the accessory view into the input's window and
 * posts the notifications that screens lay out by. Ending runs the other way, from the input to
 * the Keyboard. Focus changes and presses outside a field lead into the same two calls, so
 * m_editing and the Keyboard's current input must change in the order shown here.
 */
#include "kit/ui/Keyboard.h"

#include "kit/core/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/KeyboardKeys.h"

#include <QApplication>
#include <QInputMethod>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kit {

namespace {
constexpr const char* kTextInputProperty = "kitTextInput";

void placeWidget(QWidget* w, const QRectF& frame)
{
    // A View keeps its own frame, set here unrounded; other widgets take whole pixels.
    if (auto* v = qobject_cast<View*>(w))
        v->setFrame(frame);
    else
        w->setGeometry(frame.toRect());
}

double heightOf(const QWidget* w)
{
    if (auto* v = qobject_cast<const View*>(w))
        return v->frame().height();
    return w->height();
}

// Overrides the system's input language while it is not empty.
QString g_inputLanguage;

// The phone keyboard's face. The keys are only drawn: typing goes on at the desktop's own
// keyboard.
class KeyboardPanel : public View {
public:
    explicit KeyboardPanel(QWidget* parent) : View(parent)
    {
        setObjectName(QStringLiteral("kitSimulatedKeyboard"));
        setBackgroundColor(Color::rgb(0xd1, 0xd5, 0xdb));
    }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        View::drawRect(painter, rect);
        painter.setRenderHint(QPainter::Antialiasing);
        const TextInput* input = Keyboard::shared().firstResponder();
        const QString returnTitle = input ? input->returnKeyTitle() : QStringLiteral("换行");
        // The layout is computed afresh on each paint, so a new size or return title needs only a
        // repaint.
        for (const KeyboardKey& key : keyboardKeys(bounds().size(), returnTitle))
            drawKey(painter, key);
    }

private:
    static void drawKey(QPainter& painter, const KeyboardKey& key)
    {
        const QColor face = key.function ? Color::rgb(0xab, 0xb0, 0xba) : Color::whiteColor();
        QPainterPath shape;
        shape.addRoundedRect(key.frame, 5, 5);
        painter.fillPath(shape.translated(0, 1), Color::rgb(0x89, 0x8a, 0x8d));  // the key's shadow
        painter.fillPath(shape, face);
        QFont font = Font::systemFontOfSize(key.function ? 15 : std::min(22.0, key.frame.height() * 0.55));
        painter.setFont(font);
        painter.setPen(Color::black());
        painter.drawText(key.frame, Qt::AlignCenter, key.label);
    }
};

}  // namespace

// Lays out four rows from the panel's size alone. For 375x210, rows are 50 apart and keys 38 high;
// a letter is (375 - 66) / 10 = 30.9 wide, so the top row runs from 6 to 369 and leaves the same
// gap at both ends.
QList<KeyboardKey> keyboardKeys(const QSizeF& size, const QString& returnTitle)
{
    static const QString kRows[] = {QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                                    QStringLiteral("zxcvbnm")};
    constexpr double kGap = 6;
    constexpr double kTop = 10;
    QList<KeyboardKey> out;
    if (size.width() <= 0 || size.height() <= 0)
        return out;
    const double rowHeight = (size.height() - kTop) / 4;
    const double keyHeight = std::max(1.0, rowHeight - 12);
    const double keyWidth = (size.width() - kGap * 11) / 10;  // ten keys and their gaps
    auto row = [&](int r) { return kTop + r * rowHeight; };
    auto letters = [&](const QString& keys, int r, double left) {
        for (int i = 0; i < keys.size(); ++i)
            out.append({QString(keys.at(i)),
                        QRectF(left + i * (keyWidth + kGap), row(r), keyWidth, keyHeight), false});
    };
    letters(kRows[0], 0, kGap);
    // Nine letters are one fewer than the top row, so half a key and gap on the left centres them.
    letters(kRows[1], 1, kGap + (keyWidth + kGap) / 2);
    // Shift and delete fill what the seven letters, centred, leave at either end.
    const double lettersLeft = kGap + 1.5 * (keyWidth + kGap);
    // At width 375 the letters start at 61.35 and this gives 46.35, so shift ends at 52.35, one
    // and a half gaps before the first letter.
    const double sideWidth = lettersLeft - 2 * kGap - kGap / 2;
    out.append({QStringLiteral("⇧"), QRectF(kGap, row(2), sideWidth, keyHeight), true});
    letters(kRows[2], 2, lettersLeft);
    out.append(
        {QStringLiteral("⌫"), QRectF(size.width() - kGap - sideWidth, row(2), sideWidth, keyHeight), true});
    // The bottom row: numbers, space, return.
    const double sideKey = 2.5 * keyWidth + 1.5 * kGap;
    out.append({QStringLiteral("123"), QRectF(kGap, row(3), sideKey, keyHeight), true});
    out.append({QStringLiteral("空格"),
                QRectF(2 * kGap + sideKey, row(3), size.width() - 4 * kGap - 2 * sideKey, keyHeight), false});
    out.append({returnTitle, QRectF(size.width() - kGap - sideKey, row(3), sideKey, keyHeight), true});
    return out;
}

QString primaryInputLanguage()
{
    if (!g_inputLanguage.isEmpty())
        return g_inputLanguage;
    const QLocale locale = QGuiApplication::inputMethod()->locale();
    if (locale.language() == QLocale::Chinese) {
        // The territory is tested as well as the script, so Taiwan and Hong Kong count as
        // traditional whatever script the locale reports.
        const bool traditional = locale.script() == QLocale::TraditionalChineseScript ||
                                 locale.territory() == QLocale::Taiwan ||
                                 locale.territory() == QLocale::HongKong;
        return traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
    }
    return locale.bcp47Name();
}

void setPrimaryInputLanguage(const QString& language)
{
    g_inputLanguage = language;
}

// --- TextInput ---------------------------------------------------------------------

TextInput::~TextInput()
{
    // Tells the Keyboard directly instead of going through resignFirstResponder, so an input being
    // destroyed cannot refuse and no didEndEditing follows.
    if (m_editing)
        Keyboard::shared().inputDidResignFirstResponder(this);
}

bool TextInput::becomeFirstResponder()
{
    // Also stops the recursion when setFocus below comes back through editorFocusChanged.
    if (m_editing)
        return true;
    QWidget* editor = editorWidget();
    if (!inputWidget()->isEnabled())
        return false;
    if (!shouldBeginEditing()) {
        // A refused input must not keep the focus, or the user could type without an editing
        // session.
        editor->clearFocus();
        return false;
    }
    if (!Keyboard::shared().inputDidBecomeFirstResponder(this)) {
        editor->clearFocus();
        return false;
    }
    // Set only once the Keyboard has accepted, as the previous input may refuse to resign, and
    // before setFocus, so that the focus change it causes finds editing already begun.
    m_editing = true;
    if (!editor->hasFocus())
        editor->setFocus(Qt::OtherFocusReason);
    didBeginEditing();
    return true;
}

bool TextInput::resignFirstResponder()
{
    if (!m_editing)
        return true;
    // A refusal leaves the focus, the marked text and the keyboard as they were.
    if (!shouldEndEditing())
        return false;
    // Cleared before the focus is, so that the resulting editorFocusChanged does not try to end
    // editing a second time.
    m_editing = false;
    m_markedText.clear();
    QWidget* editor = editorWidget();
    if (editor->hasFocus())
        editor->clearFocus();
    Keyboard::shared().inputDidResignFirstResponder(this);
    didEndEditing();
    return true;
}

QString TextInput::returnKeyTitle() const
{
    return QStringLiteral("换行");
}

void TextInput::moveToNextInput(bool forward)
{
    QWidget* self = inputWidget();
    QWidget* window = self->window();
    // The window's inputs a user can reach, in reading order: top to bottom, then left to
    // right.
    QList<QPair<QPoint, TextInput*>> inputs;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        auto* input = dynamic_cast<TextInput*>(widget);
        // Counts an input only at the widget it names as its own.
        if (!input || input->inputWidget() != widget)
            continue;
        // This input stays in the list even when hidden or disabled, since its position is the
        // starting point.
        if (input != this && (!widget->isVisible() || !widget->isEnabled()))
            continue;
        inputs.append({widget->mapTo(window, QPoint(0, 0)), input});
    }
    std::stable_sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    qsizetype at = -1;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        if (inputs.at(i).second == this)
            at = i;
    // findChildren leaves out the window itself, so an input that is its own window is not found.
    if (at < 0)
        return;
    // Round the form, as desktop forms go; one that refuses to begin editing is passed over.
    for (qsizetype step = 1; step < inputs.size(); ++step) {
        // Adding the size keeps the index from going negative: with three inputs, going back from
        // 0 gives (0 - 1 + 3) % 3 = 2. The step stops short of the size, so this input is not
        // tried again.
        const qsizetype next = (at + (forward ? step : -step) + inputs.size()) % inputs.size();
        if (inputs.at(next).second->becomeFirstResponder())
            return;
    }
}

void TextInput::editorShown()
{
    if (!m_editing)
        return;
    // The editor may have come up in another window while editing went on, so the panel and
    // accessory are placed again before focus is restored.
    Keyboard::shared().inputShown(this);
    QWidget* editor = editorWidget();
    if (!editor->hasFocus())
        editor->setFocus(Qt::OtherFocusReason);
}

void TextInput::editorFocusChanged(bool in, Qt::FocusReason reason)
{
    if (in) {
        // A window or pop-up handing focus back resumes editing; it never starts it.
        const bool handedBack = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (handedBack && !m_editing)
            editorWidget()->clearFocus();
        else
            becomeFirstResponder();
    } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        // Losing focus to another widget ends editing, unless the input refuses to end.
        if (m_editing && !resignFirstResponder())
            editorWidget()->setFocus(Qt::OtherFocusReason);
    }
}

// --- Keyboard --------------------------------------------------------------------------

Keyboard& Keyboard::shared()
{
    static Keyboard* keyboard = new Keyboard;  // lives as long as the process
    return *keyboard;
}

Keyboard::Keyboard() = default;

TextInput* Keyboard::firstResponder() const
{
    // m_current counts only while its widget is set, so callers get null rather than an input
    // whose widget is gone.
    return m_currentWidget ? m_current : nullptr;
}

QRectF Keyboard::frameInWindow(const QWidget* window) const
{
    if (!window)
        return {};
    // Covers the keys only; the accessory stands above this rectangle.
    return QRectF(0, window->height() - m_height, window->width(), m_height);
}

void Keyboard::setHeight(double height)
{
    const double old = m_height;
    m_height = height;
    if (isVisible() && m_currentWidget && old != height) {
        postFrameChange(old + accessoryHeight(), height + accessoryHeight());
        // Checked again because an observer of the notification may have ended editing.
        if (m_currentWidget)
            showPanel(m_currentWidget->window(), true);
    }
}

// Takes total heights, accessory included, and turns them into screen rectangles. On a screen 667
// high, 260 gives a top edge at 407, while 0 gives a keyboard parked just below the screen at 667.
void Keyboard::postFrameChange(double from, double to)
{
    const QRectF screen = Screen::mainScreen().bounds();
    auto frame = [&](double height) {
        return height > 0 ? QRectF(0, screen.height() - height, screen.width(), height)
                          : QRectF(0, screen.height(), screen.width(), m_height);
    };
    NotificationCenter::defaultCenter().post(UIKeyboardWillChangeFrameNotification, nullptr,
                                             {{UIKeyboardFrameBeginUserInfoKey, frame(from)},
                                              {UIKeyboardFrameEndUserInfoKey, frame(to)},
                                              {UIKeyboardAnimationDurationUserInfoKey, m_duration},
                                              {UIKeyboardAnimationCurveUserInfoKey, kAnimationCurve}});
}

// As on the platform, the keyboard a screen is told of takes in the input's accessory view,
// which stands on the keys: a screen that keeps a field above it keeps it above both.
double Keyboard::accessoryHeight() const
{
    return m_accessory ? heightOf(m_accessory) : 0;
}

void Keyboard::post(const QString& name, double height)
{
    NotificationCenter::defaultCenter().post(
        name, nullptr, {{UIKeyboardHeightKey, height}, {UIKeyboardDurationKey, m_duration}});
}

bool Keyboard::inputDidBecomeFirstResponder(TextInput* input)
{
    if (m_current == input && m_currentWidget)
        return true;
    const bool wasVisible = isVisible() && m_currentWidget;
    // Measured before the old input resigns, because resigning takes its accessory away. Moving
    // from a field without an accessory to one with 44 above keys of 216 reports 216 to 260.
    const double before = wasVisible ? m_height + accessoryHeight() : 0;
    if (wasVisible) {
        // Hand the keyboard over without hiding it.
        m_switching = true;
        const bool resigned = m_current->resignFirstResponder();
        m_switching = false;
        // The old input refused to end, so it stays current and the new one does not begin.
        if (!resigned)
            return false;
    }
    showAccessory(false);
    m_current = input;
    m_currentWidget = input->inputWidget();
    showPanel(m_currentWidget->window(), true);
    // Reads m_current and m_currentWidget, so both have to be set first.
    showAccessory(true);
    const double shown = m_height + accessoryHeight();
    postFrameChange(before, shown);
    post(UIKeyboardWillShowNotification, shown);
    // The show notification goes out on a handover too, but this signal only when the keyboard was
    // hidden before.
    if (!wasVisible)
        emit visibilityChanged(true);
    return true;
}

void Keyboard::inputDidResignFirstResponder(TextInput* input)
{
    // A late report from an input that has already been replaced must not close the keyboard of
    // its successor.
    if (m_current != input)
        return;
    // Read before the accessory is removed, so the hide notification carries the full height that
    // was on screen.
    const double shown = m_height + accessoryHeight();
    showAccessory(false);
    m_current = nullptr;
    QWidget* window = m_currentWidget ? m_currentWidget->window() : nullptr;
    m_currentWidget = nullptr;
    if (m_switching)
        return;
    showPanel(window, false);
    postFrameChange(shown, 0);
    post(UIKeyboardWillHideNotification, shown);
    emit visibilityChanged(false);
}

void Keyboard::inputShown(TextInput* input)
{
    if (m_current != input || !m_currentWidget)
        return;
    showPanel(m_currentWidget->window(), true);
    // Taking the accessory down and putting it up again moves it to the window the input is in
    // now.
    showAccessory(false);
    showAccessory(true);
}

void Keyboard::showPanel(QWidget* window, bool show)
{
    // With m_showsPanel off only the drawn keys are missing; the callers still post their
    // notifications. A hidden panel is kept for the next input.
    if (!show || !m_showsPanel || !window) {
        if (m_panel)
            m_panel->hide();
        return;
    }
    // A screen's view that was its own window on its way in is in another now. The panel
    // moves rather than being deleted: this runs while its old parent is being shown, and
    // Qt goes on through a copy of that parent's children.
    if (!m_panel)
        m_panel = new KeyboardPanel(window);
    else if (m_panel->parentWidget() != window)
        m_panel->setParent(window);
    placeWidget(m_panel, frameInWindow(window));
    m_panel->raise();
    // setParent hides a widget, so a panel that has just moved needs showing again.
    m_panel->show();
    // The return key reads as the new input has it.
    m_panel->update();
}

void Keyboard::showAccessory(bool show)
{
    if (!show) {
        // The accessory goes back to its input, which owns it.
        if (m_accessory) {
            m_accessory->hide();
            m_accessory->setParent(m_accessoryHome);
        }
        m_accessory = nullptr;
        return;
    }
    QWidget* accessory = m_current->inputAccessoryView();
    QWidget* window = m_currentWidget->window();
    // A widget cannot be made a child of itself.
    if (!accessory || !window || accessory == window)
        return;
    m_accessory = accessory;
    // Remembered because m_currentWidget may already belong to another input, or be null, when the
    // accessory goes back.
    m_accessoryHome = m_currentWidget;
    accessory->setParent(window);
    const double h = heightOf(accessory);
    // Rests on the top edge of the keys: in a window 667 high with keys of 216, an accessory of 44
    // starts at 407.
    placeWidget(accessory, QRectF(0, window->height() - m_height - h, window->width(), h));
    accessory->raise();
    accessory->show();
}

bool Keyboard::endEditing(QWidget* root, bool)
{
    TextInput* input = firstResponder();
    if (!input || !root)
        return false;
    QWidget* w = m_currentWidget;
    // isAncestorOf is false for the widget itself, so the root being the input is tested
    // separately.
    if (w != root && !root->isAncestorOf(w))
        return false;
    // False here means that the input refused to end.
    return input->resignFirstResponder();
}

void Keyboard::markAsTextInput(QWidget* widget)
{
    widget->setProperty(kTextInputProperty, true);
}

bool Keyboard::isInTextInput(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The accessory and the panel are children of the window, not of the input, so the walk up
        // the parents has to recognise them by pointer.
        if (w->property(kTextInputProperty).toBool() || w == m_accessory || w == m_panel)
            return true;
    }
    return false;
}

void Keyboard::dismissOnTapOutside(QWidget* root)
{
    if (!root)
        return;
    // Drops roots that have been destroyed since they were registered.
    m_tapRoots.removeAll(nullptr);
    if (!m_tapRoots.contains(root))
        m_tapRoots.append(root);
    if (!m_filterInstalled) {
        // One filter on the application serves all roots, so it is installed once.
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
}

bool Keyboard::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the whole application's events, presses sent to window objects included, so
    // the widget test must come before the cast.
    if (event->type() != QEvent::MouseButtonPress || !m_currentWidget || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // A press in another field is left to the focus change, which hands the keyboard over without
    // hiding it.
    if (isInTextInput(w))
        return false;
    for (const QPointer<QWidget>& root : std::as_const(m_tapRoots)) {
        if (root && (root == w || root->isAncestorOf(w))) {
            endEditing(root);
            // The first registered root that holds the pressed widget decides, and endEditing acts
            // only if the current input lies in that root too.
            break;
        }
    }
    return false;  // the press still goes where it was going
}

}  // namespace kit
