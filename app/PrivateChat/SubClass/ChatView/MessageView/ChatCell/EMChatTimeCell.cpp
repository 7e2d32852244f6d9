/*
 * Styles the table cell's own text label once at creation and keeps no state, so reusing the row
 * takes no more than a new text.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatTimeCell.h"

#include "Common/KTStyle.h"
#include "kit/ui/Label.h"

EMChatTimeCell::EMChatTimeCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::transparent);
    textLabel()->setBackgroundColor(Qt::transparent);
    textLabel()->setTextAlignment(kit::TextAlignment::Center);
    textLabel()->setFont(KTStyle::chatTextFont());
    textLabel()->setTextColor(KTStyle::chatGrey());
}
