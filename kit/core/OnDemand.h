#pragma once

#include <QString>

// Libraries that the first screen does not use (the web engine, Qt Multimedia, Qt
// Positioning) are not linked into the program: each sits in a module of its own
// (lib<name>.so beside the program) that is loaded the first time its code is needed.
// A module uses Qt and plain C++ only, never kit code, so it carries no second copy of
// the kit's state; it hands out one entry function that returns an engine object
// behind a header-only interface of the kit (kit::WebEngineBridge, kit::MediaEngine,
// kit::PositionFeed).
namespace kit::OnDemand {

// The entry `symbol` of module `name`, loading the module on first use; nullptr when
// the module or the entry cannot be found (logged once per module). Looks beside the
// program, then in the folder named by KT_MODULE_PATH.
void* resolve(const QString& name, const char* symbol);

// Whether module `name` is loaded into this process.
bool isLoaded(const QString& name);

}  // namespace kit::OnDemand
