#pragma once

// The user centre's artwork (header picture, row icons, help arrows, about page), loaded once.
namespace KTUserCenterResources {
void load();
}
