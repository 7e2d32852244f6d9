#include "MessageBoard/KTComposerResources.h"

#include "MessageBoard/KTBoardResources.h"
#include "UserLogin/KTLoginResources.h"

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
