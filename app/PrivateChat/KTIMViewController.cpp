#include "KTIMViewController.h"

#include "Common/KTVlogSingleton.h"

void KTIMViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    showChild(1);
}

void KTIMViewController::viewController(KTViewController* controller, int transformType)
{
    Q_UNUSED(controller);
    showChild(transformType);
}

void KTIMViewController::showChild(int transformType)
{
    m_page_tagClass = transformType == 2 ? QStringLiteral("ContactsViewController")
                                         : QStringLiteral("ChatListViewController");
    KTVlogSingleton::shareKTVlogSingleton().pageDidAppear(m_page_tagClass);
}
