/*
 * Registers the people resources once per process, then asks for the board and core resources on
 * every call.
 */
#include "Common/KTPeopleResources.h"

#include "Common/KTBoardResources.h"
#include "Common/KTCoreResources.h"

#include <QtGlobal>

static void initPeopleResources()
{
    Q_INIT_RESOURCE(people);
}

void KTPeopleResources::load()
{
    static const bool loaded = (initPeopleResources(), true);
    Q_UNUSED(loaded);
    KTBoardResources::load();
    KTCoreResources::load();
}
