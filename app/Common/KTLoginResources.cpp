/*
 * Registers the login resource on the first load(); later calls do nothing.
 */
#include "Common/KTLoginResources.h"

#include <QtGlobal>

static void initLoginResources()
{
    Q_INIT_RESOURCE(login);
}

void KTLoginResources::load()
{
    static const bool loaded = (initLoginResources(), true);
    Q_UNUSED(loaded);
}
