#include "MessageBoard/KTStandInScreen.h"

#include "Common/KTCommonResources.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "UserCenter/KTGetPackage.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScreenFactory.h"

KTStandInScreen::KTStandInScreen(QObject* parent) : kit::ViewController(parent) {}

void KTStandInScreen::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::whiteColor());
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, [this] { onClickLeftButtonItem(); }));
}

void KTStandInScreen::onClickLeftButtonItem()
{
    if (m_backBlock)
        m_backBlock(false);
    popSelf();
}

void KTStandInScreen::popSelf()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTRegisterBoardStandInScreens()
{
    auto keep = [](const QString& name, kit::ScreenFactory::Maker maker) {
        if (!kit::ScreenFactory::isRegistered(name))
            kit::ScreenFactory::registerClass(name, std::move(maker));
    };
    keep(QStringLiteral("KTReleaseMessage"), [] { return new KTReleaseMessage; });
    keep(QStringLiteral("KTUserComment"), [] { return new KTUserComment; });
    keep(QStringLiteral("KTUserReleaseMessage"), [] { return new KTUserReleaseMessage; });
    keep(QStringLiteral("KTTopicDetail"), [] { return new KTTopicDetail; });
    keep(QStringLiteral("KTGetPackage"), [] { return new KTGetPackage; });
}
