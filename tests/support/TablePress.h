#pragma once

#include "kit/ui/Forward.h"

#include <QPointF>

namespace kit {
class VirtualClock;
}  // namespace kit

namespace kt::test {

// Presses and holds on `table` at `inContent` (a point in the table's content, where
// rectForRowAtIndexPath places the rows), as a finger does: down on the widget under
// that point, held for `seconds` on `clock`, then up.
void pressAndHold(kit::TableView* table, const QPointF& inContent, kit::VirtualClock& clock,
                  double seconds = 0.6);

}  // namespace kt::test
