#pragma once

#include <QString>

// The board's page-view records on the app server's log: a page asked for in the list on
// screen, and a switch between the newest and the hottest list. Each record names the page
// before it (the session's trail in KTVlogSingleton) and the seconds spent since the last.
namespace KTBoardPageLog {

// Page `pageIndex` of the list on screen was asked for.
void pageAsked(const QString& pageIndex);
// The list at `index` (0 newest, 1 hottest) came on screen.
void listShown(int index);
// One record: the page it came from, the page it is on, and which page of it.
void send(const QString& refer_tag, const QString& page_tag, const QString& page_idx);

}  // namespace KTBoardPageLog
