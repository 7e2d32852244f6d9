#pragma once

namespace kit {
class Button;
}  // namespace kit

namespace kt::test {

// A tap on `button`: its touch-up-inside actions (a missing button fails the test).
void tap(kit::Button* button);

}  // namespace kt::test
