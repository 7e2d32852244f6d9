/*
 * Loads the signed-in user's fans and shows them in a table. loadView() sets up the bar and the
 * parser and starts the one request; a successful reply replaces the records, is handed to
 * UserProfileManager and reloads the table.
 */
#include "PrivateChat/SubClass/KTFansListController.h"

#include "Common/KTPeopleResources.h"
#include "Common/KTReply.h"
#include "Common/KTUserAccountInterface.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "PrivateChat/ParserData/KTFansListDataParser.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

void KTFansListController::loadView()
{
    KTBaseIMViewController::loadView();
    KTPeopleResources::load();
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTFansListController::onClickLeftButtonItem));
    setTitle(QStringLiteral("粉丝列表"));
    // Needed before reloadDataSource() starts, because the reply handler parses with it.
    m_parser = std::make_unique<KTFansListDataParser>();
    m_tableView->setScrollsToTop(true);
    reloadDataSource();
}

void KTFansListController::reloadDataSource()
{
    // Refusals and failures leave the list as it is, and say nothing.
    KTUserAccountInterface::shareKTAppInterface().getFansListWithSuccess(
        [this](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("fans: %1").arg(kit::describe(reply)));
            if (!KTReply::result(reply).isSuccess())
                return;
            // Replaces the whole list instead of adding to it, and comes before reloadData() so
            // the table reads the new records.
            m_dataSource = m_parser->dataParserFormDic(reply.toObject());
            UserProfileManager::sharedInstance().savePeopleInMemory(reply.toObject());
            m_tableView->reloadData();
        },
        {}, this);
}

void KTFansListController::onClickLeftButtonItem()
{
    // Without a navigation controller there is nothing to pop, and the tap does nothing.
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
