#pragma once

#include "kit/ui/TextView.h"

#include <QColor>

// A text view that shows a placeholder while it is empty. The placeholder is real text
// in the placeholder colour: it comes when editing ends with nothing typed and goes
// when editing begins, and text() reads "" while it shows.
class EMTextView : public kit::TextView {
    Q_OBJECT
public:
    explicit EMTextView(const QRectF& frame = {}, QWidget* parent = nullptr);

    QString placeholder() const { return m_placeholder; }
    // Shown at once when the view is empty.
    void setPlaceholder(const QString& placeholder);
    QColor placeholderColor() const { return m_placeholderColor; }
    // Takes effect at the next end of editing.
    void setPlaceholderColor(const QColor& color) { m_placeholderColor = color; }

    // "" while the placeholder shows; text that merely equals the placeholder in the
    // content colour is the user's own and is returned.
    QString text() const;
    // Empty text leaves the view as it is.
    void setText(const QString& text);
    // Also remembered as the colour of real text.
    void setTextColor(const QColor& color);

    bool isEditing() const { return m_editing; }

    void startEditing();
    void finishEditing();

private:
    bool showsPlaceholder() const;

    QString m_placeholder;
    QColor m_placeholderColor;
    QColor m_contentColor = Qt::black;
    bool m_editing = false;
};
