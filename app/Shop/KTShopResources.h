#pragma once

// The shop's artwork (refresh frames, pay buttons, pay-mode icons), loaded once.
namespace KTShopResources {
void load();
}
