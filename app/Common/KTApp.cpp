#include "KTApp.h"

#include "kit/messaging/Messaging.h"

// session() and account() are defined beside their classes.
kit::ChatManager* KTApp::chatManager()
{
    return kit::Messaging::sharedInstance().chatManager();
}
