#include "PrivateChat/SubClass/Call/KTCallResources.h"

#include "Common/KTBoardResources.h"

#include <QtGlobal>

static void initCallResources()
{
    Q_INIT_RESOURCE(call);
}

void KTCallResources::load()
{
    static const bool loaded = (initCallResources(), true);
    Q_UNUSED(loaded);
    KTBoardResources::load();
}
