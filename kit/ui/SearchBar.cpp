/*
 * Builds a search bar from a background, a text field and a cancel button, and turns their events
 * into delegate calls. The bar is the field's delegate and passes its questions about editing on,
 * answering yes when it has no delegate itself. Typing and setText() both end in textChanged(), so
 * the delegate hears of either.
 */
#include "kit/ui/SearchBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"

#include <algorithm>

namespace kit {

namespace {

constexpr double kCancelWidth = 50;

}  // namespace

SearchBar::SearchBar(const QRectF& frame, QWidget* parent) : View(frame, parent)
{
    const QRectF bounds(0, 0, frame.width(), frame.height());
    m_background = new SearchBarBackground(bounds, this);
    m_background->setBackgroundColor(Color::rgb(201, 201, 206));
    // Margins are 8 at the sides and 6 above and below: a bar of 320 by 44 gives a field of 304 by
    // 32. A bar smaller than its margins gets 0, not a negative size.
    m_field = new SearchBarTextField(
        QRectF(8, 6, std::max(0.0, bounds.width() - 16), std::max(0.0, bounds.height() - 12)), this);
    m_field->setBorderStyle(TextField::BorderStyleRoundedRect);
    m_field->setBackgroundColor(Color::whiteColor());
    m_field->setDelegate(this);
    m_field->addTarget(this, &SearchBar::textChanged, ControlEventEditingChanged);
    // Lies over the right end of the field, so it stays hidden until setShowsCancelButton() makes
    // room.
    m_cancel = new Button(QRectF(bounds.width() - kCancelWidth, 0, kCancelWidth, bounds.height()), this);
    m_cancel->setTitle(QStringLiteral("取消"));
    m_cancel->setTitleColor(Color::rgb(0, 122, 255));
    m_cancel->addTarget(this, &SearchBar::cancelTapped, ControlEventTouchUpInside);
    m_cancel->setHidden(true);
}

QString SearchBar::text() const
{
    return m_field ? m_field->text() : QString();
}

void SearchBar::setText(const QString& text)
{
    // Setting the same text reports nothing, which also ends the loop when a delegate sets the
    // text from within its change call.
    if (!m_field || m_field->text() == text)
        return;
    m_field->setText(text);
    textChanged();
}

void SearchBar::setPlaceholder(const QString& placeholder)
{
    if (m_field)
        m_field->setPlaceholder(placeholder);
}

void SearchBar::setShowsCancelButton(bool shows, bool animated)
{
    Q_UNUSED(animated);
    // The width below changes relative to the current one, so showing twice would take the 50
    // points twice.
    if (shows == m_showsCancel)
        return;
    m_showsCancel = shows;
    if (m_cancel)
        m_cancel->setHidden(!shows);
    // The field gives the button its room, and takes it back.
    if (m_field) {
        QRectF field = m_field->frame();
        field.setWidth(std::max(0.0, field.width() + (shows ? -kCancelWidth : kCancelWidth)));
        m_field->setFrame(field);
    }
}

bool SearchBar::becomeFirstResponder()
{
    return m_field && m_field->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    return m_field && m_field->resignFirstResponder();
}

bool SearchBar::textFieldShouldBeginEditing(TextField*)
{
    SearchBarDelegate* d = delegate();
    return !d || d->searchBarShouldBeginEditing(this);
}

bool SearchBar::textFieldShouldEndEditing(TextField*)
{
    SearchBarDelegate* d = delegate();
    return !d || d->searchBarShouldEndEditing(this);
}

bool SearchBar::textFieldShouldReturn(TextField*)
{
    if (SearchBarDelegate* d = delegate())
        d->searchBarSearchButtonClicked(this);
    return false;
}

void SearchBar::textChanged()
{
    if (SearchBarDelegate* d = delegate())
        d->searchBar_textDidChange(this, text());
}

void SearchBar::cancelTapped()
{
    if (SearchBarDelegate* d = delegate())
        d->searchBarCancelButtonClicked(this);
}

}  // namespace kit
