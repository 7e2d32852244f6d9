/*
 * Registers the compiled-in usercentre resource collection once per process, on the first load.
 */
#include "UserCenter/KTUserCenterResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a function at file level.
static void initUserCenterResources()
{
    Q_INIT_RESOURCE(usercentre);
}

void KTUserCenterResources::load()
{
    static const bool loaded = (initUserCenterResources(), true);
    Q_UNUSED(loaded);
}
