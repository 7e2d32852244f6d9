#include "KTUserLogin.h"

#include "Common/KTAccessNetInfo.h"

void KTUserLogin::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    KTAccessNetInfo::shareKTAccessNetInfo().setIsInUserLogin(true);
}

void KTUserLogin::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    KTAccessNetInfo::shareKTAccessNetInfo().setIsInUserLogin(false);
}
