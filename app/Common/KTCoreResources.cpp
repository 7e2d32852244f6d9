/*
 * Registers the core resources at the first load() and never again.
 */
#include "Common/KTCoreResources.h"

#include <QtGlobal>

static void initCoreResources()
{
    Q_INIT_RESOURCE(core);
}

void KTCoreResources::load()
{
    static const bool loaded = (initCoreResources(), true);
    Q_UNUSED(loaded);
}
