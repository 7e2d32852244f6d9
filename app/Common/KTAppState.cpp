/*
 * Finds the shared state by casting the application's delegate; a delegate of another type gives
 * null, so callers check the result.
 */
#include "Common/KTAppState.h"

#include "kit/net/Reachability.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

KTAppState* KTAppState::shared()
{
    return dynamic_cast<KTAppState*>(kit::Application::sharedApplication().delegate());
}

bool KTAppState::isNetworkReachable()
{
    if (KTAppState* app = shared())
        return app->netWorkIsReachable();
    return kit::Reachability::shared().isReachable();
}
