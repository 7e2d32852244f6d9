/*
 * Hosts the contacts screen as a child filling its view, and opens the nearby list from the bar
 * button. As the child's delegate it receives a transform type, which showChild turns into a page
 * tag and reports to the log; the child's view stays where it is.
 */
#include "KTIMViewController.h"

#include "Common/KTVlogSingleton.h"
#include "PrivateChat/SubClass/ContactsViewController.h"
#include "PrivateChat/SubClass/KTNearbyViewController.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

void KTIMViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(QStringLiteral("附近"),
                                                                   kit::BarButtonItem::StylePlain, this,
                                                                   [this] { rightBarButtonItemActive(); }));
    m_contacts = new ContactsViewController;
    m_contacts->setDelegate(this);
    addChildViewController(m_contacts);
    view()->addSubview(m_contacts->view());
    m_contacts->view()->setFrame(view()->bounds());
    // Set directly and not through showChild, so loading the view reports no page.
    m_page_tagClass = QStringLiteral("ContactsViewController");
}

void KTIMViewController::viewWillLayoutSubviews()
{
    // Layout may come before the child exists or has its view; the tests keep this from touching
    // either too early.
    if (m_contacts && m_contacts->isViewLoaded())
        m_contacts->view()->setFrame(view()->bounds());
}

void KTIMViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
}

void KTIMViewController::viewController(KTViewController* controller, int transformType)
{
    Q_UNUSED(controller);
    showChild(transformType);
}

void KTIMViewController::showChild(int transformType)
{
    // Only 2 selects the contacts tag; every other number gives the chat list's.
    m_page_tagClass = transformType == 2 ? QStringLiteral("ContactsViewController")
                                         : QStringLiteral("ChatListViewController");
    KTVlogSingleton::shareKTVlogSingleton().pageDidAppear(m_page_tagClass);
}

void KTIMViewController::rightBarButtonItemActive()
{
    auto* nearby = new KTNearbyViewController;
    nearby->setHidesBottomBarWhenPushed(true);
    // Without a navigation controller nothing takes over the new screen, so it is released here.
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(nearby, true);
    else
        kit::releaseController(nearby);
}
