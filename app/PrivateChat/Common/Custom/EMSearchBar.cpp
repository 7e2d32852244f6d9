/*
 * Restyles the stock search bar by finding its parts among its direct children and changing them
 * in place.
 */
#include "PrivateChat/Common/Custom/EMSearchBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Color.h"

EMSearchBar::EMSearchBar(const QRectF& frame, QWidget* parent) : kit::SearchBar(frame, parent)
{
    // Only the bar's own parts are looked at, once.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The loop runs over a list of pointers already collected, so detaching a child does not
        // disturb it, and deleteLater puts the deletion off until the event loop.
        if (auto* background = qobject_cast<kit::SearchBarBackground*>(child)) {
            background->removeFromSuperview();
            background->deleteLater();
        } else if (auto* field = qobject_cast<kit::SearchBarTextField*>(child)) {
            field->setBorderStyle(kit::TextField::BorderStyleNone);
            // An inset of 8 on each side: a 320 by 44 bar gets a 304 by 28 field. The size comes
            // from the constructor's frame.
            field->setFrame(QRectF(8, 8, frame.width() - 16, frame.height() - 16));
            field->setCornerRadius(6);
            field->setMasksToBounds(true);
            field->setBackgroundColor(kit::Color::whiteColor());
        }
    }
}

void EMSearchBar::setCancelButtonTitle(const QString& title)
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children are searched, so a button nested inside the text field is not
        // picked.
        if (auto* button = qobject_cast<kit::Button*>(child)) {
            button->setTitle(title, kit::ControlStateNormal);
            return;
        }
    }
}
