/*
 * Registers the board resources once, however often load() is called.
 */
#include "Common/KTBoardResources.h"

#include <QtGlobal>

static void initBoardResources()
{
    Q_INIT_RESOURCE(board);
}

void KTBoardResources::load()
{
    static const bool loaded = (initBoardResources(), true);
    Q_UNUSED(loaded);
}
