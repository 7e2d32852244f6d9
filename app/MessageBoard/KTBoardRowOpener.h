#pragma once

#include "Post/KTMessageTableItem.h"
#include "kit/ui/Forward.h"

#include <functional>

// What a tap on a board row opens. A post opens its page. A promotion (a post carrying a
// link of two characters or more) opens its link in the system browser while the hotspot
// lets the Internet through, or the "找不到网页" page while it does not; a link that is not
// a web address is logged and opens nothing. Screens go to `push`, which the board owns.
namespace KTBoardRowOpener {

using Push = std::function<void(kit::ViewController*)>;

void open(const KTMessageTableItem& item, const Push& push);

}  // namespace KTBoardRowOpener
