#pragma once

namespace kit {
class View;
}

// The bottom sheets (action sheet, date picker) close the same way: the panel slides
// below the screen while the dimmed overlay fades, then the overlay leaves its window
// and is freed (the window held it; nothing else does).
void KTSlideDownAndRemove(kit::View* overlay, kit::View* panel, double duration);
