/*
 * Registers the topic screens' artwork with Qt, once per process however many screens ask.
 */
#include "UserTopic/KTTopicResources.h"

#include "Common/KTBoardResources.h"
#include "Common/KTLoginResources.h"

#include <QtGlobal>

static void initTopicResources()
{
    Q_INIT_RESOURCE(topics);
    Q_INIT_RESOURCE(boardscreen);
}

void KTTopicResources::load()
{
    // The comma expression runs on the first call; later calls find the static set.
    static const bool loaded =
        (initTopicResources(), KTBoardResources::load(), KTLoginResources::load(), true);
    Q_UNUSED(loaded);
}
