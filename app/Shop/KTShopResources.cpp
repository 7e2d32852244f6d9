/*
 * Registers the shop's linked-in Qt resources at most once per process.
 */
#include "Shop/KTShopResources.h"

#include <QtGlobal>

// A free function outside any namespace, because Q_INIT_RESOURCE cannot be used inside one.
static void initShopResources()
{
    Q_INIT_RESOURCE(shop);
}

void KTShopResources::load()
{
    static const bool loaded = (initShopResources(), true);
    Q_UNUSED(loaded);
}
