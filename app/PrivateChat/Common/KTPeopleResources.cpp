/*
 * Registers the people resources, then loads the board and core ones.
 */
#include "PrivateChat/Common/KTPeopleResources.h"

#include "Common/KTCoreResources.h"
#include "MessageBoard/KTBoardResources.h"

#include <QtGlobal>

static void initPeopleResources()
{
    Q_INIT_RESOURCE(people);
}

void KTPeopleResources::load()
{
    // The static initialiser runs once, however often load() is called.
    static const bool loaded = (initPeopleResources(), true);
    Q_UNUSED(loaded);
    KTBoardResources::load();
    KTCoreResources::load();
}
