#pragma once

// The profile's artwork (bar buttons, location mark, recommended covers, picker ticks),
// loaded once by every class that shows it.
namespace KTProfileResources {
void load();
}
