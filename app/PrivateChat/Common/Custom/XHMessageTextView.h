#pragma once

#include "kit/ui/TextView.h"

// The chat input: a text view with an optional placeholder and line counts made from a
// fixed number of characters per line.
class XHMessageTextView : public kit::TextView {
    Q_OBJECT
public:
    explicit XHMessageTextView(const QRectF& frame = {}, QWidget* parent = nullptr);

    QString placeHolder() const { return m_placeHolder; }
    // A placeholder longer than a line is shortened to m − 8 characters and "...".
    void setPlaceHolder(const QString& placeHolder);
    QColor placeHolderTextColor() const { return placeholderColor(); }
    void setPlaceHolderTextColor(const QColor& color);

    int numberOfLinesOfText() const;
    static int maxCharactersPerLine();
    static int numberOfLinesForMessage(const QString& text);

private:
    QString m_placeHolder;
};
