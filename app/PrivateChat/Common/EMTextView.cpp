/*
 * Imitates a placeholder by writing it into the editor as text in its own colour. Two
 * notifications drive the change: begin editing takes the placeholder out, end editing puts it in
 * if the editor is empty. The hint is recognised by text and colour together, so the methods here
 * set both as a pair. Calls to the base class reach the raw editor text, while text() hides the
 * hint.
 */
#include "PrivateChat/Common/EMTextView.h"

#include "kit/core/NotificationCenter.h"
#include "kit/ui/Color.h"

EMTextView::EMTextView(const QRectF& frame, QWidget* parent)
    : kit::TextView(frame, parent), m_placeholderColor(kit::Color::lightGray())
{
    // The centre drops these observers when the view goes.
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(
        this, kit::UITextViewTextDidBeginEditingNotification,
        [this](const kit::Notification&) { startEditing(); }, this);
    center.addObserver(
        this, kit::UITextViewTextDidEndEditingNotification,
        [this](const kit::Notification&) { finishEditing(); }, this);
}

bool EMTextView::showsPlaceholder() const
{
    // The base text is read on purpose: this class's text() calls showsPlaceholder, so using it
    // here would recurse without end.
    return kit::TextView::text() == m_placeholder && textColor() == m_placeholderColor;
}

void EMTextView::setPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    finishEditing();
}

QString EMTextView::text() const
{
    if (showsPlaceholder())
        return QStringLiteral("");
    return kit::TextView::text();
}

void EMTextView::setText(const QString& text)
{
    if (text.isEmpty())
        return;
    // The content colour goes back first. Text equal to the placeholder and still in its colour
    // would be taken for the hint, and text() would return "".
    kit::TextView::setTextColor(m_contentColor);
    kit::TextView::setText(text);
}

void EMTextView::setTextColor(const QColor& color)
{
    m_contentColor = color;
    kit::TextView::setTextColor(color);
}

void EMTextView::startEditing()
{
    m_editing = true;
    // Only the hint is cleared; text the user typed earlier stays when editing starts again.
    if (showsPlaceholder()) {
        kit::TextView::setTextColor(m_contentColor);
        kit::TextView::setText(QString());
    }
}

void EMTextView::finishEditing()
{
    m_editing = false;
    if (kit::TextView::text().isEmpty()) {
        // Colour and text are set together, since showsPlaceholder needs both to match.
        kit::TextView::setTextColor(m_placeholderColor);
        kit::TextView::setText(m_placeholder);
    } else {
        kit::TextView::setTextColor(m_contentColor);
    }
}
