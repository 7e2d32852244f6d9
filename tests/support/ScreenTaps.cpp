/*
 * Sends the button its touch-up-inside event directly, with no mouse event or position involved.
 */
#include "support/ScreenTaps.h"

#include "kit/ui/Button.h"

#include <QTest>

namespace kt::test {

void tap(kit::Button* button)
{
    QVERIFY(button);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
}

}  // namespace kt::test
