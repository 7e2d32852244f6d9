/*
 * Wraps a Qt line editor so that a user's edit takes effect only after the delegate agrees. The
 * editor applies the edit first; the field then works out what changed against m_committed, the
 * last approved state, puts that state back, asks the delegate, and reapplies the edit if it is
 * allowed. m_restoring silences the editor's signals while the field itself changes the editor,
 * and m_setGeneration reveals a text set by the delegate during the question. Around this, the
 * field lays out its side views, draws its border and reports editing to the delegate and to
 * control actions.
 */
#include "kit/ui/TextField.h"

#include "kit/core/NotificationCenter.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextCharFormat>

namespace kit {

// --- shared text-input helpers -----------------------------------------------------

TextEdit textEditBetween(const QString& before, const QString& after, int anchor)
{
    const int bl = int(before.size());
    const int al = int(after.size());
    // The common prefix is the furthest point at which the edit can start, since everything before
    // the start must be equal in both texts.
    int prefix = 0;
    while (prefix < bl && prefix < al && before[prefix] == after[prefix])
        ++prefix;
    // In a run of equal letters several positions explain the same change, and the anchor picks
    // one. Going from "aa" to "aaa" with anchor 0 gives an insertion at 0; with anchor 2, an
    // insertion at 2.
    int start = std::clamp(anchor, 0, prefix);
    // Never start or end inside a surrogate pair.
    if (start > 0 && start < bl && before[start].isLowSurrogate() && before[start - 1].isHighSurrogate())
        --start;
    // The suffix is counted only over what lies after the start in both texts. Without those
    // limits prefix and suffix could overlap and the range's length could become negative.
    int suffix = 0;
    while (suffix < bl - start && suffix < al - start && before[bl - 1 - suffix] == after[al - 1 - suffix])
        ++suffix;
    const int end = bl - suffix;
    // Two characters may share a low surrogate; giving it back to the range keeps the pair whole.
    if (suffix > 0 && end > start && end < bl && before[end].isLowSurrogate() &&
        before[end - 1].isHighSurrogate())
        --suffix;
    return {{start, bl - suffix - start}, after.mid(start, al - suffix - start)};
}

TextEdit textEditAt(const QString& before, const QString& after, int selectionStart, int selectionLength,
                    int cursor, bool deletingBackward)
{
    // A selection is replaced from its start. With none, typing and forward deletion happen at the
    // cursor.
    int anchor = selectionLength > 0 ? selectionStart : cursor;
    // A Backspace removes what ends at the cursor.
    if (selectionLength == 0 && deletingBackward)
        anchor = cursor - int(before.size() - after.size());
    return textEditBetween(before, after, anchor);
}

// --- TextField -------------------------------------------------------------------------

TextField::TextField(QWidget* parent) : Control(parent)
{
    init();
}

TextField::TextField(const QRectF& frame, QWidget* parent) : Control(parent)
{
    init();
    // Set after init, so that the editor already exists when the field gets its size.
    setFrame(frame);
}

TextField::~TextField() = default;

void TextField::init()
{
    m_editor = new TextInputEditor<QLineEdit>(this, this);
    // The field draws its own border and background in drawRect, so the editor has no frame and a
    // transparent base that lets them show through.
    m_editor->setFrame(false);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(palette);
    // Return never types into a line; it asks the delegate.
    m_editor->keyFilter = [this](QKeyEvent* e) {
        // returnPressed returns true on every path, so both Return keys are always taken here.
        return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && returnPressed();
    };
    m_editor->tabMovesToNextInput = true;
    Keyboard::markAsTextInput(this);
    Keyboard::markAsTextInput(m_editor);
    // Qt emits textEdited for user edits but not for setText, which is why text set from code
    // never reaches the delegate's veto.
    connect(m_editor, &QLineEdit::textEdited, this, [this] { editorTextEdited(); });
    connect(m_editor, &QLineEdit::cursorPositionChanged, this, [this] { editorCursorMoved(); });
    // A selection can change while the cursor stays where it is, so both signals are needed to
    // keep the committed state current.
    connect(m_editor, &QLineEdit::selectionChanged, this, [this] { editorCursorMoved(); });
    setTextColor(m_textColor);
    m_editor->show();
}

QLineEdit* TextField::editor() const
{
    return m_editor;
}

QWidget* TextField::editorWidget() const
{
    return m_editor;
}

QString TextField::text() const
{
    return m_editor->text();
}

void TextField::setText(const QString& text)
{
    Snapshot s;
    s.text = text;
    // The cursor goes to the end, and the snapshot's default selection start of -1 means no
    // selection.
    s.cursor = int(text.size());
    restore(s);
    // Read back from the editor rather than taken from s, so the committed state is what the
    // editor really holds.
    m_committed = snapshot();
    ++m_setGeneration;
    // Styles belong to the text they were set with. Applying an empty set also takes the drawn
    // formats off the editor.
    if (!m_attributed.ranges().isEmpty()) {
        m_attributed = AttributedText();
        applyTextFormats();
    }
    updateSideViews();
}

AttributedText TextField::attributedText() const
{
    // The styled text is returned only while it still matches the editor's text; otherwise the
    // plain text comes back without ranges.
    if (!m_attributed.ranges().isEmpty() && m_attributed.text() == text())
        return m_attributed;
    return AttributedText(text());
}

void TextField::setAttributedText(const AttributedText& text)
{
    // This order matters: setText drops any existing styles, so the new ones must be stored after
    // it.
    setText(text.text());
    m_attributed = text;
    applyTextFormats();
}

// The line editor draws styled ranges only as an input method's formats, which it places
// from the cursor; an event with no text changes nothing else.
void TextField::applyTextFormats()
{
    QList<QInputMethodEvent::Attribute> attributes;
    const int cursor = m_editor->cursorPosition();
    for (const AttributedText::Range& range : m_attributed.ranges()) {
        QTextCharFormat format;
        if (range.color)
            format.setForeground(*range.color);
        if (range.font)
            format.setFont(*range.font);
        format.setFontStrikeOut(range.strike);
        format.setFontUnderline(range.underline);
        // Offsets count from the cursor: with the cursor at 5, a range starting at 2 is placed at
        // -3.
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, range.start - cursor,
                                                   range.length, format);
    }
    QInputMethodEvent event(QString(), attributes);
    // sendEvent delivers before it returns, so the flag covers every signal the editor emits for
    // this event.
    m_restoring = true;
    QCoreApplication::sendEvent(m_editor, &event);
    m_restoring = false;
}

QString TextField::placeholder() const
{
    return m_editor->placeholderText();
}

void TextField::setPlaceholder(const QString& placeholder)
{
    m_editor->setPlaceholderText(placeholder);
}

QFont TextField::font() const
{
    return m_editor->font();
}

void TextField::setFont(const QFont& font)
{
    m_editor->setFont(font);
}

void TextField::setTextColor(const QColor& color)
{
    m_textColor = color;
    // Starts from the editor's current palette, so the transparent base set in init is kept.
    QPalette p = m_editor->palette();
    p.setColor(QPalette::Text, color);
    m_editor->setPalette(p);
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    Qt::Alignment a = Qt::AlignLeft;
    if (alignment == TextAlignment::Center)
        a = Qt::AlignHCenter;
    else if (alignment == TextAlignment::Right)
        a = Qt::AlignRight;
    // setAlignment replaces both directions, so vertical centring has to be added each time.
    m_editor->setAlignment(a | Qt::AlignVCenter);
}

void TextField::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    layoutSubviews();
    update();
}

void TextField::setClearButtonMode(ViewMode mode)
{
    m_clearMode = mode;
    updateSideViews();
}

void TextField::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    // Types without a case below, such as numbers and punctuation, end with no hints, which also
    // clears those of an earlier type.
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
        case KeyboardTypeNumberPad:
            hints = Qt::ImhDigitsOnly;
            break;
        case KeyboardTypeDecimalPad:
            hints = Qt::ImhFormattedNumbersOnly;
            break;
        case KeyboardTypePhonePad:
            hints = Qt::ImhDialableCharactersOnly;
            break;
        case KeyboardTypeEmailAddress:
            hints = Qt::ImhEmailCharactersOnly;
            break;
        case KeyboardTypeURL:
            hints = Qt::ImhUrlCharactersOnly;
            break;
        case KeyboardTypeASCIICapable:
            hints = Qt::ImhLatinOnly;
            break;
        default:
            break;
    }
    m_editor->setInputMethodHints(hints);
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    // Only the display changes: text() and the delegate still get the real characters.
    m_editor->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setLeftView(QWidget* view)
{
    // The replaced view is hidden but not deleted, and it remains a child of this field.
    if (m_leftView && m_leftView != view)
        m_leftView->hide();
    m_leftView = view;
    // Qt hides a widget when its parent changes; updateSideViews then shows it again if the mode
    // says so.
    if (view)
        view->setParent(this);
    updateSideViews();
}

void TextField::setLeftViewMode(ViewMode mode)
{
    m_leftMode = mode;
    updateSideViews();
}

void TextField::setRightView(QWidget* view)
{
    if (m_rightView && m_rightView != view)
        m_rightView->hide();
    m_rightView = view;
    if (view)
        view->setParent(this);
    updateSideViews();
}

void TextField::setRightViewMode(ViewMode mode)
{
    m_rightMode = mode;
    updateSideViews();
}

void TextField::setInputAccessoryView(QWidget* view)
{
    m_accessory = view;
    // During editing the view's parent and visibility are left alone; otherwise it waits hidden
    // inside the field.
    if (view && !isFirstResponder()) {
        view->setParent(this);
        view->hide();
    }
}

bool TextField::modeShows(ViewMode mode) const
{
    // Asked afresh on each call, so updateSideViews has to run whenever editing begins or ends.
    const bool editing = isFirstResponder();
    return mode == ViewModeAlways || (mode == ViewModeWhileEditing && editing) ||
           (mode == ViewModeUnlessEditing && !editing);
}

void TextField::updateSideViews()
{
    if (m_leftView)
        m_leftView->setVisible(modeShows(m_leftMode));
    if (m_rightView)
        m_rightView->setVisible(modeShows(m_rightMode));
    m_editor->setClearButtonEnabled(modeShows(m_clearMode));
    // Layout comes last because it gives room only to side views that aren't hidden.
    layoutSubviews();
}

void TextField::layoutSubviews()
{
    if (!m_editor)
        return;
    const QRectF b = bounds();
    const double pad = m_borderStyle == BorderStyleNone ? 0 : 7;
    // left and right bound the editor. With a width of 200, a padding of 7 and a left view 30
    // wide, the editor runs from 30 to 193.
    double left = pad;
    double right = b.width() - pad;
    auto placeSide = [&](QWidget* view, bool atLeft) {
        const QSizeF s =
            qobject_cast<View*>(view) ? static_cast<View*>(view)->frame().size() : QSizeF(view->size());
        // Side views keep their size, touch the field's edge regardless of the padding and are
        // centred vertically, even when taller than the field.
        const QRectF f(atLeft ? 0 : b.width() - s.width(), (b.height() - s.height()) / 2.0, s.width(),
                       s.height());
        if (auto* v = qobject_cast<View*>(view))
            v->setFrame(f);
        else
            view->setGeometry(f.toRect());
        if (atLeft)
            left = std::max(left, f.right());
        else
            right = std::min(right, f.left());
    };
    // isHidden is false for a view that was told to show even if the field isn't on screen yet, so
    // layout works before the first show.
    if (m_leftView && !m_leftView->isHidden())
        placeSide(m_leftView, true);
    if (m_rightView && !m_rightView->isHidden())
        placeSide(m_rightView, false);
    // Side views wider than the field leave the editor with zero width, not a negative one.
    m_editor->setGeometry(QRectF(left, 0, std::max(0.0, right - left), b.height()).toRect());
}

void TextField::drawRect(QPainter& painter, const QRectF& rect)
{
    if (m_borderStyle == BorderStyleNone)
        return;
    // Half a point inwards, the one-point pen covers whole pixels instead of straddling two.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::white);
    painter.setPen(
        QPen(m_borderStyle == BorderStyleRoundedRect ? QColor(0xcc, 0xcc, 0xcc) : QColor(Qt::black), 1));
    if (m_borderStyle == BorderStyleRoundedRect)
        painter.drawRoundedRect(r, 5, 5);
    else
        painter.drawRect(r);
}

// --- editing -----------------------------------------------------------------------------

TextField::Snapshot TextField::snapshot() const
{
    Snapshot s;
    s.text = m_editor->text();
    s.cursor = m_editor->cursorPosition();
    if (m_editor->hasSelectedText()) {
        s.selectionStart = m_editor->selectionStart();
        s.selectionLength = m_editor->selectionLength();
    }
    return s;
}

void TextField::restore(const Snapshot& s)
{
    m_restoring = true;
    // Qt's setText drops the selection and the undo history and moves the cursor to the end. It is
    // therefore skipped for equal text, and the cursor or selection is set after it.
    if (m_editor->text() != s.text)
        m_editor->setText(s.text);
    if (s.selectionStart >= 0)
        m_editor->setSelection(s.selectionStart, s.selectionLength);
    else
        m_editor->setCursorPosition(s.cursor);
    m_restoring = false;
}

void TextField::editorCursorMoved()
{
    // Cursor moves that come with an edit are taken in with the edit, once approved.
    if (!m_restoring && m_editor->text() == m_committed.text)
        m_committed = snapshot();
}

void TextField::editorTextEdited()
{
    if (m_restoring)
        return;
    // A copy, because the delegate may call setText below, which overwrites m_committed.
    const Snapshot before = m_committed;
    const Snapshot after = snapshot();
    // Replacing a selection with the same letters changes no text: only the cursor is taken in,
    // with no veto and no change event.
    if (after.text == before.text) {
        m_committed = after;
        return;
    }
    const TextEdit edit = textEditAt(before.text, after.text, before.selectionStart, before.selectionLength,
                                     before.cursor, m_editor->deletingBackward());

    // The delegate sees the text as it was, as on the platform, and may set another.
    restore(before);
    const int generation = m_setGeneration;
    TextFieldDelegate* d = delegate();
    const bool allowed = !d || d->shouldChangeCharactersInRange(this, edit.range, edit.replacement);
    // A text set by the delegate wins over the edit, whatever the delegate answered. On a plain
    // refusal the editor already shows the old state and m_committed was never changed.
    if (generation != m_setGeneration || !allowed)
        return;
    restore(after);
    // Committed before the actions and the notification go out, so a handler that reads or sets
    // the text starts from the approved state.
    m_committed = after;
    if (!m_attributed.ranges().isEmpty()) {
        m_attributed = AttributedText();
        applyTextFormats();
    }
    updateSideViews();
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::defaultCenter().post(UITextFieldTextDidChangeNotification, this);
}

QString TextField::returnKeyTitle() const
{
    switch (m_returnKeyType) {
        case ReturnKeyGo:
            return QStringLiteral("前往");
        case ReturnKeyNext:
            return QStringLiteral("下一项");
        case ReturnKeySearch:
            return QStringLiteral("搜索");
        case ReturnKeySend:
            return QStringLiteral("发送");
        case ReturnKeyDone:
            return QStringLiteral("完成");
        case ReturnKeyDefault:
            break;
    }
    // Only the default type gets here and takes the base class's title.
    return TextInput::returnKeyTitle();
}

bool TextField::returnPressed()
{
    // The key is still consumed, but neither the delegate nor the actions hear of it.
    if (m_returnAuto && text().isEmpty())
        return true;
    TextFieldDelegate* d = delegate();
    // The event is sent only with the delegate's consent, or when there is no delegate. Nothing in
    // this method ends the editing itself.
    if (!d || d->textFieldShouldReturn(this))
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    return true;
}

bool TextField::shouldBeginEditing()
{
    TextFieldDelegate* d = delegate();
    return !d || d->textFieldShouldBeginEditing(this);
}

void TextField::didBeginEditing()
{
    // The side views are brought up to date first, then the delegate hears, and the control
    // actions come last; didEndEditing keeps the same order.
    updateSideViews();
    if (TextFieldDelegate* d = delegate())
        d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
}

bool TextField::shouldEndEditing()
{
    TextFieldDelegate* d = delegate();
    return !d || d->textFieldShouldEndEditing(this);
}

void TextField::didEndEditing()
{
    updateSideViews();
    if (TextFieldDelegate* d = delegate())
        d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

}  // namespace kit
