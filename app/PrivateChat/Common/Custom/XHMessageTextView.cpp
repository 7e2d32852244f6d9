/*
 * Sets up the chat input's look and estimates line counts from the text length alone. The
 * characters-per-line figure drives both jobs: setPlaceHolder shortens a hint that would not fit
 * on one line, and the line count divides by it. Nothing is measured with the font or the view's
 * width.
 */
#include "PrivateChat/Common/Custom/XHMessageTextView.h"

#include "Common/KTStyle.h"
#include "kit/core/Strings.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/Color.h"

XHMessageTextView::XHMessageTextView(const QRectF& frame, QWidget* parent) : kit::TextView(frame, parent)
{
    // The placeholder goes with the first character and comes back with an empty text,
    // typed or set: the editor draws it for exactly that state.
    setPlaceholderColor(kit::Color::lightGray());
    setAutoresizingMask(FlexibleWidth);
    setScrollIndicatorInsets({10, 0, 10, 8});
    setContentInset({});
    setScrollEnabled(true);
    setScrollsToTop(false);
    setUserInteractionEnabled(true);
    setFont(KTStyle::chatInputFont());
    setTextColor(Qt::black);
    setBackgroundColor(Qt::white);
    setTextAlignment(kit::TextAlignment::Left);
}

void XHMessageTextView::setPlaceHolder(const QString& placeHolder)
{
    // Compares with the stored text, which is already the shortened one.
    if (placeHolder == m_placeHolder)
        return;
    const int m = maxCharactersPerLine();
    QString shown = placeHolder;
    // On a phone m is 33: a hint of 33 characters stays whole, and one of 40 is cut to 25, trimmed
    // and given the dots, 28 characters at most.
    if (shown.size() > m)
        shown = kit::Strings::cut(shown, m - 8).trimmed() + QStringLiteral("...");
    m_placeHolder = shown;
    setPlaceholderText(shown);
}

void XHMessageTextView::setPlaceHolderTextColor(const QColor& color)
{
    if (color != placeholderColor())
        setPlaceholderColor(color);
}

int XHMessageTextView::numberOfLinesOfText() const
{
    return numberOfLinesForMessage(text());
}

int XHMessageTextView::maxCharactersPerLine()
{
    return kit::DeviceInfo::idiom() == kit::DeviceInfo::Idiom::Phone ? 33 : 109;
}

int XHMessageTextView::numberOfLinesForMessage(const QString& text)
{
    // Integer division plus one, so the result is at least 1 even for empty text. On a phone 40
    // characters give 40 / 33 + 1 = 2.
    return int(text.size()) / maxCharactersPerLine() + 1;
}
