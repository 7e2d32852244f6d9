/*
 * Registers the artwork of the composer, the board and the account screens once, however often
 * load() is called.
 */
#include "MessageBoard/KTComposerResources.h"

#include "Common/KTBoardResources.h"
#include "Common/KTLoginResources.h"

#include <QtGlobal>

static void initComposerResources()
{
    Q_INIT_RESOURCE(composer);
}

void KTComposerResources::load()
{
    static const bool loaded =
        (initComposerResources(), KTBoardResources::load(), KTLoginResources::load(), true);
    Q_UNUSED(loaded);
}
