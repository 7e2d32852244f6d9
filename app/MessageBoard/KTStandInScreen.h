#pragma once

#include "Common/KTStandInScreen.h"

// Registers the screens the board opens before their own features are built in the
// screen factory under their class names, unless a finished screen already took the
// name. Safe to call more than once.
void KTRegisterBoardStandInScreens();
