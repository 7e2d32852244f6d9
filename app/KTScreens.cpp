#include "KTScreens.h"

#include "External/KTWebViewControl/KTWebViewController.h"
#include "KTTabBarController.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTMessageBoard.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ContactsViewController.h"
#include "PrivateChat/SubClass/KTDefriendListController.h"
#include "PrivateChat/SubClass/KTIMViewController.h"
#include "Profile/KTBirthday.h"
#include "Profile/KTEditMyInfoViewController.h"
#include "Profile/KTHometown.h"
#include "Profile/KTLocation.h"
#include "Profile/KTNickname.h"
#include "Profile/KTQQNumber.h"
#include "Profile/KTSex.h"
#include "Profile/KTSign.h"
#include "Profile/KTUserInfo.h"
#include "UserCenter/KTAPPRecomend/KTAppRecommendController.h"
#include "UserCenter/KTAboutWe.h"
#include "UserCenter/KTAdviceFeedback.h"
#include "UserCenter/KTDraftViewController.h"
#include "UserCenter/KTGetPackage.h"
#include "UserCenter/KTMyCollection.h"
#include "UserCenter/KTMyIndent.h"
#include "UserCenter/KTMyTopicViewController.h"
#include "UserCenter/KTPayForOrder.h"
#include "UserCenter/KTSettingViewController.h"
#include "UserCenter/KTUserCenter.h"
#include "UserCenter/KTUserCenterHelp.h"
#include "UserLogin/KTUserLogin.h"
#include "UserTopic/KTUserTopic.h"
#include "kit/ui/ScreenFactory.h"

void KTRegisterScreens()
{
    // A feature built later registers its own screen under the same name, replacing these.
    auto keep = [](const QString& name, kit::ScreenFactory::Maker maker) {
        if (!kit::ScreenFactory::isRegistered(name))
            kit::ScreenFactory::registerClass(name, std::move(maker));
    };
    keep("KTUserLogin", [] { return new KTUserLogin; });
    keep("KTTabBarController", [] { return new KTTabBarController; });
    keep("KTMessageBoard", [] { return new KTMessageBoard; });
    keep("KTUserTopic", [] { return new KTUserTopic; });
    keep("KTIMViewController", [] { return new KTIMViewController; });
    keep("ChatListViewController", [] { return new ChatListViewController; });
    keep("ContactsViewController", [] { return new ContactsViewController; });
    keep("KTUserCenter", [] { return new KTUserCenter; });
    keep("KTGetPackage", [] { return new KTGetPackage; });
    keep("KTPayForOrder", [] { return new KTPayForOrder; });
    keep("KTMyIndent", [] { return new KTMyIndent; });
    keep("KTWebViewController", [] { return new KTWebViewController; });
    keep("KTDefriendListController", [] { return new KTDefriendListController; });
    keep("KTUserInfo", [] { return new KTUserInfo; });
    keep("KTSettingViewController", [] { return new KTSettingViewController; });
    keep("KTUserCenterHelp", [] { return new KTUserCenterHelp; });
    keep("KTAdviceFeedback", [] { return new KTAdviceFeedback; });
    keep("KTAboutWe", [] { return new KTAboutWe; });
    keep("KTMyCollection", [] { return new KTMyCollection; });
    keep("KTMyTopicViewController", [] { return new KTMyTopicViewController; });
    // Opened by no screen of the app: there for a caller that pushes them.
    keep("KTAppRecommendController", [] { return new KTAppRecommendController; });
    keep("KTDraftViewController", [] { return new KTDraftViewController; });
    keep("KTUserReleaseMessage", [] { return new KTUserReleaseMessage; });
    keep("KTEditMyInfoViewController", [] { return new KTEditMyInfoViewController; });
    keep("KTMessageReport", [] { return new KTMessageReport; });
    keep("KTBrowseURLPhotos", [] { return new KTBrowseURLPhotos; });
    // The profile editor's field editors.
    keep("KTNickname", [] { return new KTNickname; });
    keep("KTSex", [] { return new KTSex; });
    keep("KTBirthday", [] { return new KTBirthday; });
    keep("KTSign", [] { return new KTSign; });
    keep("KTQQNumber", [] { return new KTQQNumber; });
    keep("KTHometown", [] { return new KTHometown; });
    keep("KTLocation", [] { return new KTLocation; });
}
