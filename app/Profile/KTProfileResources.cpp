/*
 * Registers the compiled-in profile resources with Qt on the first load() and does nothing on
 * later calls.
 */
#include "Profile/KTProfileResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE can't be used inside a namespace, so it needs this function at global scope.
static void initProfileResources()
{
    Q_INIT_RESOURCE(profile);
}

void KTProfileResources::load()
{
    static const bool loaded = (initProfileResources(), true);
    Q_UNUSED(loaded);
}
