/*
 * Hands out the shared instance, which kit::Singleton creates and holds.
 */
#include "KTUserProfileManager.h"

#include "kit/core/Singleton.h"

KTUserProfileManager& KTUserProfileManager::shareDataface()
{
    return kit::Singleton<KTUserProfileManager>::instance();
}
