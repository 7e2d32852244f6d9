#include "KTApp.h"

#include "KTAccessNetInfo.h"
#include "KTUserAccountInterface.h"
#include "kit/messaging/Messaging.h"

KTAccessNetInfo& KTApp::session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

KTUserAccountInterface& KTApp::account()
{
    return KTUserAccountInterface::shareKTAppInterface();
}

kit::ChatManager* KTApp::chatManager()
{
    return kit::Messaging::sharedInstance().chatManager();
}
