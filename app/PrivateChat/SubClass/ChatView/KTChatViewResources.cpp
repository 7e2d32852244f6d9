/*
 * Registers the chat artwork once per process, then asks for the board's and the common artwork on
 * each call.
 */
#include "PrivateChat/SubClass/ChatView/KTChatViewResources.h"

#include "Common/KTBoardResources.h"
#include "Common/KTCommonResources.h"

#include <QtGlobal>

static void initChatViewResources()
{
    Q_INIT_RESOURCE(chat);
}

void KTChatViewResources::load()
{
    static const bool loaded = (initChatViewResources(), true);
    Q_UNUSED(loaded);
    KTBoardResources::load();
    KTCommonResources::load();
}
