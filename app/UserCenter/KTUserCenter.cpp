#include "KTUserCenter.h"

#include "Common/KTNotificationNames.h"
#include "kit/core/UserDefaults.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"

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

void KTUserCenter::viewDidLoad()
{
    KTViewController::viewDidLoad();
    m_tableView = new kit::TableView(view()->bounds(), kit::TableView::Grouped);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    view()->addSubview(m_tableView);
}

void KTUserCenter::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    if (m_tableView)
        m_tableView->reloadData();
}

kit::TableViewCell* KTUserCenter::cellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    auto* cell = new kit::TableViewCell(kit::TableViewCell::StyleDefault);
    cell->textLabel()->setText(QStringLiteral("上网套餐"));
    cell->setAccessoryType(kit::TableViewCell::AccessoryDisclosureIndicator);
    return cell;
}

void KTUserCenter::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    kit::ViewController* package = kit::ScreenFactory::create(QStringLiteral("KTGetPackage"));
    if (!package)
        return;
    package->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController())
        nav->pushViewController(package, true);
    else
        kit::releaseController(package);
}
