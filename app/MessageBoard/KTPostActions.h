#pragma once

#include <QString>

class KTMessageTableItem;
namespace kit {
class Button;
class View;
class ViewController;
}  // namespace kit

// What a tap on a post's like, favourite or web-link button does in every list of posts:
// the record and the button change at once, the toast shows on `view`, and the server's
// answer is only logged. The caller reloads its table.
namespace KTPostActions {

// "点赞成功" and a like sent; false ("用户已点过赞!", nothing sent) when the post is liked already.
bool like(KTMessageTableItem& item, kit::Button* sender, kit::View* view);
// A favourite added or taken back; the count is folded again from the raw number and never
// goes below 0.
void collect(KTMessageTableItem& item, kit::Button* sender, kit::View* view);
// The screen a post's link opens now: the web page, the network-failure page when the
// channel has no Internet time or the network is unreachable, or nothing when the link is
// no web address.
kit::ViewController* webLinkScreen(const QString& url);

}  // namespace KTPostActions
