/*
 * Wraps a plain-text editor so that a delegate can refuse edits, although Qt reports a change only
 * after making it. m_committed holds the last accepted text and selection; on a change,
 * editorTextChanged() compares it with the editor, asks the delegate, and then either commits the
 * new state or restores the old one. m_restoring keeps the view's own changes from being taken for
 * user edits, and m_vetoing makes text() answer with the old text while the delegate decides.
 * m_setGeneration reveals that the delegate called setText() in the meantime.
 */
#include "kit/ui/TextView.h"

#include "kit/core/NotificationCenter.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace kit {

// The plain-text editor inside: pastes and drops come in as plain text only, and its
// viewport margins carry the content inset.
class TextViewEditor : public TextInputEditor<QPlainTextEdit> {
public:
    using TextInputEditor::TextInputEditor;
    // Makes the protected setViewportMargins() reachable for the view. Fractions are cut off: 7.9
    // becomes 7.
    void setMargins(const EdgeInsets& m)
    {
        setViewportMargins(int(m.left), int(m.top), int(m.right), int(m.bottom));
    }

protected:
    // Inserting raises textChanged like typing does, so pasted text goes through the delegate too.
    // Data without text, such as a bare image, inserts nothing.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source->hasText())
            insertPlainText(source->text());
    }
};

TextView::TextView(QWidget* parent) : View(parent)
{
    init();
}

TextView::TextView(const QRectF& frame, QWidget* parent) : View(parent)
{
    init();
    setFrame(frame);
}

TextView::~TextView() = default;

void TextView::init()
{
    setBackgroundColor(Qt::white);
    m_editor = new TextViewEditor(this, this);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_editor->palette();
    // Lets the background of the view itself show through the editor.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(palette);
    // Deals with both Return keys itself and leaves the others to the editor. With m_returnAuto
    // set, Return does nothing while the text is empty.
    m_editor->keyFilter = [this](QKeyEvent* e) {
        const bool isReturn = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (!isReturn)
            return false;
        if (m_returnAuto && text().isEmpty())
            return true;
        // Shift+Return would insert a line separator; a phone's Return is always "\n".
        m_editor->insertPlainText(QStringLiteral("\n"));
        return true;
    };
    Keyboard::markAsTextInput(this);
    Keyboard::markAsTextInput(m_editor);
    // Clicks in a scroll area arrive at its viewport, so that is marked as well as the editor.
    Keyboard::markAsTextInput(m_editor->viewport());
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { editorTextChanged(); });
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { editorCursorMoved(); });
    connect(m_editor, &QPlainTextEdit::selectionChanged, this, [this] { editorCursorMoved(); });
    // Puts the default colours into the editor's palette, which does not know them yet.
    setTextColor(m_textColor);
    setPlaceholderColor(m_placeholderColor);
    m_editor->show();
}

QString TextView::returnKeyTitle() const
{
    if (m_returnKeyType == ReturnKeySend)
        return QStringLiteral("发送");
    if (m_returnKeyType == ReturnKeyDone)
        return QStringLiteral("完成");
    return TextInput::returnKeyTitle();
}

QPlainTextEdit* TextView::editor() const
{
    return m_editor;
}

QWidget* TextView::editorWidget() const
{
    return m_editor;
}

QString TextView::text() const
{
    return m_vetoing ? m_committed.text : m_editor->toPlainText();
}

void TextView::setText(const QString& text)
{
    // Leaves the cursor at the end and, as restore() mutes the signals, neither asks the delegate
    // nor posts a notification.
    restore({text, int(text.size()), int(text.size())});
    // Read back from the editor, since it may normalise line breaks and later comparisons are made
    // with its form of the text.
    m_committed = snapshot();
    ++m_setGeneration;
}

QFont TextView::font() const
{
    return m_editor->font();
}

void TextView::setFont(const QFont& font)
{
    m_editor->setFont(font);
}

void TextView::setTextColor(const QColor& color)
{
    m_textColor = color;
    QPalette p = m_editor->palette();
    p.setColor(QPalette::Text, color);
    m_editor->setPalette(p);
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    // Starts from the current option so that its other settings survive. Justified and Natural are
    // shown left-aligned.
    QTextOption option = m_editor->document()->defaultTextOption();
    option.setAlignment(alignment == TextAlignment::Center  ? Qt::AlignHCenter
                        : alignment == TextAlignment::Right ? Qt::AlignRight
                                                            : Qt::AlignLeft);
    m_editor->document()->setDefaultTextOption(option);
}

QString TextView::placeholderText() const
{
    return m_editor->placeholderText();
}

void TextView::setPlaceholderText(const QString& text)
{
    m_editor->setPlaceholderText(text);
}

void TextView::setPlaceholderColor(const QColor& color)
{
    m_placeholderColor = color;
    QPalette p = m_editor->palette();
    p.setColor(QPalette::PlaceholderText, color);
    m_editor->setPalette(p);
}

bool TextView::isEditable() const
{
    return !m_editor->isReadOnly();
}

void TextView::setEditable(bool editable)
{
    m_editor->setReadOnly(!editable);
}

void TextView::setInputAccessoryView(QWidget* view)
{
    m_accessory = view;
    // While the view is not being edited, the accessory waits as its hidden child; during editing
    // its parent is left as it is.
    if (view && !isFirstResponder()) {
        view->setParent(this);
        view->hide();
    }
}

void TextView::setContentInset(const EdgeInsets& inset)
{
    m_inset = inset;
    m_editor->setMargins(inset);
}

QPointF TextView::contentOffset() const
{
    // The vertical bar of a plain text edit counts lines; turn it into points.
    const QScrollBar* v = m_editor->verticalScrollBar();
    const double lineHeight = QFontMetricsF(m_editor->font()).lineSpacing();
    return QPointF(m_editor->horizontalScrollBar()->value(), v->value() * lineHeight);
}

void TextView::setContentOffset(const QPointF& offset, bool)
{
    const double lineHeight = QFontMetricsF(m_editor->font()).lineSpacing();
    m_editor->horizontalScrollBar()->setValue(int(offset.x()));
    m_editor->verticalScrollBar()->setValue(lineHeight > 0 ? int(std::lround(offset.y() / lineHeight)) : 0);
}

QSizeF TextView::contentSize() const
{
    const double lineHeight = QFontMetricsF(m_editor->font()).lineSpacing();
    double lines = 0;
    // Counts lines as wrapped at the editor's present width. A paragraph not laid out yet counts
    // as one: paragraphs of 1, 3 and 0 lines make 5.
    for (QTextBlock b = m_editor->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    return QSizeF(frame().width(), lines * lineHeight + m_inset.top + m_inset.bottom);
}

QSizeF TextView::sizeThatFits(const QSizeF& size) const
{
    // The given width is merely handed back; the height is that of the present width, so size the
    // view before asking.
    return QSizeF(size.width(), contentSize().height() + 2 * kTextContainerInset);
}

void TextView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
    m_editor->verticalScrollBar()->setEnabled(on);
}

TextRange TextView::selectedRange() const
{
    const QTextCursor c = m_editor->textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void TextView::setSelectedRange(const TextRange& range)
{
    const int size = int(m_editor->toPlainText().size());
    const int start = std::clamp(range.location, 0, size);
    // Clamped to the text: in 10 characters, location 8 with length 5 selects 8 to 10, and a
    // negative length selects nothing. The text is unchanged, so restore() just moves the cursor.
    restore({m_editor->toPlainText(), start, std::clamp(start + range.length, start, size)});
    m_committed = snapshot();
}

void TextView::layoutSubviews()
{
    // There is no editor until init() has created it.
    if (m_editor)
        m_editor->setGeometry(bounds().toRect());
}

// --- editing -------------------------------------------------------------------------

TextView::Snapshot TextView::snapshot() const
{
    // Anchor and position are kept apart so that a selection made backwards is restored in the
    // same direction.
    const QTextCursor c = m_editor->textCursor();
    return {m_editor->toPlainText(), c.anchor(), c.position()};
}

void TextView::restore(const Snapshot& s)
{
    // Set before anything is touched, because the editor sends its signals during the calls below.
    m_restoring = true;
    // setPlainText() drops the undo history and resets cursor and scrolling, so it is avoided when
    // the text is already right.
    if (m_editor->toPlainText() != s.text) {
        const int scroll = m_editor->verticalScrollBar()->value();
        m_editor->setPlainText(s.text);
        m_editor->verticalScrollBar()->setValue(scroll);
    }
    QTextCursor c = m_editor->textCursor();
    const int size = int(s.text.size());
    // The first call moves anchor and position together, the second moves the position alone and
    // so spans the selection.
    c.setPosition(std::clamp(s.anchor, 0, size));
    c.setPosition(std::clamp(s.position, 0, size), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(c);
    m_restoring = false;
}

void TextView::editorCursorMoved()
{
    // The cursor may move before textChanged arrives. Taking a snapshot then would commit the edit
    // unasked, and editorTextChanged() would find no difference; hence the text must still be the
    // committed one.
    if (!m_restoring && !m_vetoing && m_editor->toPlainText() == m_committed.text)
        m_committed = snapshot();
}

void TextView::editorTextChanged()
{
    if (m_restoring || m_vetoing)
        return;
    // A copy, because a setText() from the delegate replaces m_committed.
    const Snapshot before = m_committed;
    const QString now = m_editor->toPlainText();
    if (now == before.text)
        return;  // formatting only
    // The two texts alone cannot tell which "a" of "aaa" was deleted, so the old selection, the
    // cursor and the direction of deletion are passed along. Anchor 8 and position 3 give start 3,
    // length 5.
    const int selStart = std::min(before.anchor, before.position);
    const TextEdit edit = textEditAt(before.text, now, selStart, std::abs(before.anchor - before.position),
                                     before.position, m_editor->deletingBackward());

    m_vetoing = true;
    const int generation = m_setGeneration;
    TextViewDelegate* d = delegate();
    const bool allowed = !d || d->shouldChangeTextInRange(this, edit.range, edit.replacement);
    m_vetoing = false;
    // Restoring or committing here would act on an edit that is already replaced, so neither
    // happens and no change is announced.
    if (generation != m_setGeneration)
        return;  // the delegate set a text of its own
    if (!allowed) {
        restore(before);
        return;
    }
    // Committed before anyone is told, so a setText() from textViewDidChange() is not overwritten
    // afterwards.
    m_committed = snapshot();
    // Asked for again, as the delegate may have been replaced or cleared during its own call.
    if ((d = delegate()))
        d->textViewDidChange(this);
    NotificationCenter::defaultCenter().post(UITextViewTextDidChangeNotification, this);
}

bool TextView::shouldBeginEditing()
{
    TextViewDelegate* d = delegate();
    return !d || d->textViewShouldBeginEditing(this);
}

void TextView::didBeginEditing()
{
    // The delegate hears of it before the observers of the notification do, as with text changes
    // and the end of editing.
    if (TextViewDelegate* d = delegate())
        d->textViewDidBeginEditing(this);
    NotificationCenter::defaultCenter().post(UITextViewTextDidBeginEditingNotification, this);
}

bool TextView::shouldEndEditing()
{
    TextViewDelegate* d = delegate();
    return !d || d->textViewShouldEndEditing(this);
}

void TextView::didEndEditing()
{
    if (TextViewDelegate* d = delegate())
        d->textViewDidEndEditing(this);
    NotificationCenter::defaultCenter().post(UITextViewTextDidEndEditingNotification, this);
}

}  // namespace kit
