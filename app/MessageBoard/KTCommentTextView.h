#pragma once

#include "kit/ui/TextView.h"

// A multi-line text box that shows a grey placeholder while it is empty and tells how
// many lines its text takes: the post page's reply box and the composer's text box.
class KTCommentTextView : public kit::TextView {
    Q_OBJECT
public:
    explicit KTCommentTextView(const QRectF& frame = {}, QWidget* parent = nullptr);

    QString placeHolder() const { return m_placeHolder; }
    void setPlaceHolder(const QString& text);
    // Whether the placeholder is drawn now (an empty text and a placeholder set).
    bool showsPlaceHolder() const;
    // Lines of the text in the box's font 16/17 at its width, counted up to a height of 75s.
    qint64 numberOfLinesOfText() const;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void setUp();

    QString m_placeHolder;
};
