#include "KTUserCenter.h"

#include "Common/KTNotificationNames.h"
#include "kit/core/UserDefaults.h"
#include "kit/ui/NavigationController.h"

KTUserCenter::KTUserCenter(QObject* parent) : KTViewController(parent)
{
    kit::NotificationCenter::defaultCenter().addObserver(this, kKTUserCenterPopToRootVC,
                                                         [this](const kit::Notification&) {
                                                             if (auto* nav = navigationController())
                                                                 nav->popToRootViewControllerAnimated(false);
                                                         });
}

bool KTUserCenter::showsPackage()
{
    return kit::UserDefaults::standard().string(QStringLiteral("kRecordShowPackage")) == u"1";
}
