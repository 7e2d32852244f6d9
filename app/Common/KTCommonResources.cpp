/*
 * Registers the common resources at the first load(); later calls do nothing.
 */
#include "Common/KTCommonResources.h"

#include <QtGlobal>

static void initCommonResources()
{
    Q_INIT_RESOURCE(common);
}

void KTCommonResources::load()
{
    static const bool loaded = (initCommonResources(), true);
    Q_UNUSED(loaded);
}
