/*
 * Runs the followed-people table from m_list, which loads and removals change and the table
 * callbacks read. viewDidLoad shows the cache if there is one; a server load runs from
 * reloadInterfaceDataSource to answered, which takes the reply into m_list and reloads the table.
 * Removals ask the server first and reach removePeople only on success, so the list and the rows
 * change together. Section 0 holds the system accounts, and section n from 1 on shows group n - 1
 * of m_list.dataSource. The views are made by their getters on first use and held in QPointers.
 */
#include "PrivateChat/SubClass/ContactsViewController.h"

#include "Common/KTAlertView.h"
#include "Common/KTApp.h"
#include "Common/KTNavigator.h"
#include "Common/KTPushScreen.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/UIViewController+HUD.h"
#include "PrivateChat/Common/Custom/EMSearchOwner.h"
#include "PrivateChat/SubClass/KTConstactsSystemModel.h"
#include "PrivateChat/SubClass/KTContactsModel.h"
#include "PrivateChat/SubClass/KTContactsSystemCell.h"
#include "PrivateChat/SubClass/KTOfficialMessage.h"
#include "kit/core/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

namespace {

// Added to an index button's position to form its tag: the button for "C", at position 3, has tag
// 2003, and indexButtonPressed subtracts the base again.
constexpr int kKTLetterViewSender = 2000;

const QString kSystemCell = QStringLiteral("SystemCell");
const QString kContactsCell = QStringLiteral("ContactListCell");
// One arrow, the 26 letters and "#".
constexpr int kIndexEntries = 28;

using KTApp::account;

}  // namespace

// The search reads m_list through `this` at the time it asks, so it works on the list as it then
// stands. m_search is declared after m_list and is therefore destroyed before it.
ContactsViewController::ContactsViewController(QObject* parent)
    : KTViewController(parent),
      m_search(
          std::make_unique<EMSearchOwner>([this] { return EMSearchOwner::variants(m_list.contactsSource); },
                                          EMSearchOwner::showNameOf<KTContactsModel>()))
{
    registerNotifications();
}

// The search bar is deleted by hand; if it is already gone or was never made, the QPointer is null
// and the delete does nothing. The table may outlive this object, so its links back are cut.
ContactsViewController::~ContactsViewController()
{
    delete m_searchBar.data();
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

kit::TableView* ContactsViewController::tableView()
{
    // The first call also starts a refresh, so code that only wants to update an existing table
    // tests m_tableView instead of calling this getter.
    if (!m_tableView) {
        auto* table = new kit::TableView(QRectF(), kit::TableView::Plain);
        table->setObjectName(QStringLiteral("contactsTable"));
        table->setBackgroundColor(kit::Color::whiteColor());
        table->setSeparatorStyle(kit::TableView::SeparatorNone);
        table->setAutoresizingMask(kit::View::FlexibleHeight);
        table->setDataSource(this);
        table->setDelegate(this);
        table->setScrollsToTop(true);
        auto* header = new kit::RefreshHeader([this] { reloadInterfaceDataSource(); }, this);
        header->setImages(headerIdleImageArray(), kit::RefreshHeader::Idle);
        header->setImages(headerPullingImageArray(), kit::RefreshHeader::Pulling);
        header->setImages(headerRefreshingImageArray(), kit::RefreshHeader::Refreshing);
        table->setRefreshHeader(header);
        // Set before the refresh begins, because the end of a load finds the header through
        // m_tableView.
        m_tableView = table;
        header->beginRefreshing();
    }
    return m_tableView;
}

kit::View* ContactsViewController::letterView()
{
    if (!m_letterView) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        // A strip 20 wide at the right edge; on a 320 by 568 screen it is at x = 300 and 455 high.
        m_letterView = new kit::View(QRectF(screen.width() - 20, 0, 20, screen.height() - 64 - 49));
        m_letterView->setObjectName(QStringLiteral("letterView"));
        m_letterView->setBackgroundColor(kit::Color::clear());
    }
    return m_letterView;
}

EMSearchBar* ContactsViewController::searchBar()
{
    if (!m_searchBar)
        m_searchBar = EMSearchOwner::makeSearchBar(QRectF());
    return m_searchBar;
}

EMSearchDisplayController* ContactsViewController::searchController()
{
    if (!m_searchController) {
        m_searchController = m_search->makeDisplay(searchBar(), this);
        // The three callbacks are kept by the search display, so those that use this page hold it
        // weakly and do nothing once it is gone.
        QPointer<ContactsViewController> self(this);
        m_searchController->setCellForRowAtIndexPathCompletion(
            [self](kit::TableView* table, const kit::IndexPath& indexPath) -> kit::TableViewCell* {
                if (!self)
                    return nullptr;
                auto* cell = qobject_cast<KTContactsCell*>(table->dequeueReusableCell(kContactsCell));
                // No delegate and no index path are set, unlike in cellForRowAtIndexPath: the row
                // counts within the search results and would not match a place in m_list.
                if (!cell)
                    cell = new KTContactsCell(kit::TableViewCell::StyleDefault, kContactsCell);
                cell->setDataForCell(self->m_searchController->resultsSource()
                                         .value(indexPath.row)
                                         .value<KTContactsList::Person>());
                return cell;
            });
        m_searchController->setHeightForRowAtIndexPathCompletion(
            [](kit::TableView*, const kit::IndexPath&) { return 70.0; });
        m_searchController->setDidSelectRowAtIndexPathCompletion(
            [self](kit::TableView* table, const kit::IndexPath& indexPath) {
                if (!self)
                    return;
                table->deselectRowAtIndexPath(indexPath, true);
                // A row beyond the results comes out as a null person, which the test below
                // catches.
                const KTContactsList::Person person = self->m_searchController->resultsSource()
                                                          .value(indexPath.row)
                                                          .value<KTContactsList::Person>();
                self->searchBar()->resignFirstResponder();
                if (!person)
                    return;
                // The page is opened by buddyUUID, yet a person without a messaging id is not
                // opened from the search at all.
                if (person->imCloudID().isEmpty()) {
                    KT_LOG(QStringLiteral("search result without a messaging id"));
                    return;
                }
                self->push(KTNavigator::shared().profile(person->buddyUUID()));
            });
    }
    return m_searchController;
}

void ContactsViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    const QRectF screen = kit::Screen::mainScreen().bounds();
    const double w = screen.width();
    const double h = screen.height();
    // This first use of the getter creates the table and begins its refresh, before the cache is
    // read below.
    tableView()->setFrame(QRectF(0, 0, w, h - 49));
    view()->addSubview(tableView());
    // Added after the table so that the strip lies above it and gets the taps at the right edge.
    view()->addSubview(letterView());
    reloadDataSource();
    // Each entry is about 12.4 high. With h = 568 the first starts at y = 10 + 0 + 44 = 54 and the
    // last, i = 27, at about 388.6.
    const double entryHeight = 347.0 / kIndexEntries;
    for (int i = 0; i < kIndexEntries; ++i) {
        const QRectF frame(0, 10 + i * entryHeight + (h - 480) / 2, 20, entryHeight);
        auto* label = new kit::Label(frame);
        // Position 1 gives 'A' and position 26 gives 'Z'.
        label->setText(i == 0    ? QStringLiteral("↑")
                       : i == 27 ? QStringLiteral("#")
                                 : QString(QChar('A' + i - 1)));
        label->setTextColor(KTStyle::nameGrey());
        label->setFont(KTStyle::indexFont());
        label->setTextAlignment(kit::TextAlignment::Center);
        auto* button = new kit::Button(frame);
        button->setBackgroundColor(kit::Color::clear());
        button->setTag(kKTLetterViewSender + i);
        button->addTarget(this, &ContactsViewController::indexButtonPressed, kit::ControlEventTouchUpInside);
        letterView()->addSubview(button);
        letterView()->addSubview(label);
        // The label lies over the button with the same frame, so without this it would take the
        // taps meant for the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void ContactsViewController::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    reloadInterfaceDataSource();
}

void ContactsViewController::viewDidDisappear(bool animated)
{
    KTViewController::viewDidDisappear(animated);
    // Only the indicators are stopped. The request is not cancelled here, and its answer can still
    // change the list.
    setStatusBarNetworkActivity(false);
    if (m_tableView && m_tableView->refreshHeader())
        m_tableView->refreshHeader()->endRefreshing();
}

void ContactsViewController::reloadDataSource()
{
    // Without a cache the server is asked, and answered does the regrouping and the table reload
    // instead.
    if (!m_list.loadCache()) {
        reloadInterfaceDataSource();
        return;
    }
    // Called after the list is filled and before the table reloads, in the same order as in
    // answered.
    m_list.dataLetterArray();
    if (m_tableView)
        m_tableView->reloadData();
}

void ContactsViewController::reloadInterfaceDataSource()
{
    setStatusBarNetworkActivity(true);
    // The callbacks capture `this` directly, so they depend on the context object passed last to
    // tie them to the page's life. A failed request leaves the list as it was.
    account().concernListGetWithSuccess([this](const QJsonValue& reply) { answered(KTReply::result(reply)); },
                                        [this](const kit::HttpError&) {
                                            loadEnded();
                                            kit::Toast::show(view(), QStringLiteral("网络不太顺畅哦~ "));
                                        },
                                        this);
}

void ContactsViewController::loadEnded()
{
    setStatusBarNetworkActivity(false);
    if (m_tableView && m_tableView->refreshHeader())
        m_tableView->refreshHeader()->endRefreshing();
}

// The indicators end first, so they stop for a reply of whatever form. A reply that is not a
// dictionary is then dropped without a word, and the list shown stays.
void ContactsViewController::answered(const KTReply& reply)
{
    loadEnded();
    if (!reply.isDictionary())
        return;
    if (reply.isSuccess()) {
        m_list.takeReply(reply.raw().toObject());
        m_list.dataLetterArray();
        if (m_tableView)
            m_tableView->reloadData();
        return;
    }
    // A refusal changes nothing, and says only what it has to say: no "(null)" box.
    reloadDataFailMsg(reply.messageText());
    // This code brings up a second box besides the one above, and its callback leads to the
    // log-in. The box can outlive the page, hence the weak pointer.
    if (reply.hasCode(-2)) {
        auto* second = new KTAlertView(view()->bounds(), reply.message(), 2);
        QPointer<ContactsViewController> self(this);
        second->show(view(), [self] {
            if (self)
                self->loginAgain();
        });
    }
}

void ContactsViewController::reloadDataFailMsg(const QString& message)
{
    auto* box = new KTAlertView(view()->bounds(), message, 2);
    box->show(view(), [] {});
}

void ContactsViewController::indexButtonPressed(kit::Button* sender)
{
    const int i = sender->tag() - kKTLetterViewSender;
    KT_LOG(QStringLiteral("index button %1").arg(sender->tag()));
    kit::TableView* table = tableView();
    const int sections = table->numberOfSections();
    // Tag 2003 gives i = 3 and asks for row 0 of section 3. A group without people has no row 0,
    // so the count is tested before the scroll.
    if (sections > 0 && i >= 0 && i < sections && table->numberOfRowsInSection(i) > 0)
        table->scrollToRowAtIndexPath({i, 0}, kit::TableView::ScrollPositionTop, true);
    const int last = sections - 1;
    if (last >= 0 && table->numberOfRowsInSection(last) >= 2)
        table->scrollToRowAtIndexPath({last, table->numberOfRowsInSection(last) - 1},
                                      kit::TableView::ScrollPositionBottom, true);
}

// The names passed in are not used; the whole list is fetched again.
void ContactsViewController::didUpdateBlockedList(const QStringList&)
{
    reloadInterfaceDataSource();
}

void ContactsViewController::cellImageViewLongPressAtIndexPath(const kit::IndexPath&) {}

void ContactsViewController::actionSheet_clickedButtonAtIndex(int buttonIndex, int cancelButtonIndex)
{
    // Without a remembered row there is nobody to block, so the sheet's answer has no effect.
    if (buttonIndex == cancelButtonIndex || !m_currentLongPressIndex)
        return;
    const KTContactsList::Person person = m_list.personAt(*m_currentLongPressIndex);
    if (!person)
        return;
    // Kept by id, because a load may move or remove the row before the server answers.
    const QString uuid = person->buddyUUID();
    UIViewControllerHUD::showHudInView(this, view(), QStringLiteral("wait"));
    account().defriendGetWithUUID(
        uuid,
        [this, uuid](const QJsonValue& reply) {
            // Once the list changes, the remembered index could name somebody else.
            m_currentLongPressIndex.reset();
            UIViewControllerHUD::hideHud(this);
            if (KTReply::result(reply).isSuccess())
                removePeople(uuid);
            else
                removalFailed(QStringLiteral("拉黑失败"));
        },
        [this](const kit::HttpError&) {
            UIViewControllerHUD::hideHud(this);
            removalFailed(QStringLiteral("拉黑失败"));
        },
        this);
}

int ContactsViewController::numberOfSectionsInTableView(kit::TableView*)
{
    return m_list.numberOfSections();
}

int ContactsViewController::numberOfRowsInSection(kit::TableView*, int section)
{
    return m_list.numberOfRows(section);
}

kit::TableViewCell* ContactsViewController::cellForRowAtIndexPath(kit::TableView* table,
                                                                  const kit::IndexPath& indexPath)
{
    if (indexPath.section == 0) {
        auto* cell = qobject_cast<KTContactsSystemCell*>(table->dequeueReusableCell(kSystemCell));
        if (!cell)
            cell = new KTContactsSystemCell(kit::TableViewCell::StyleDefault, kSystemCell);
        cell->setDataForCell(m_list.systemAt(indexPath.row));
        return cell;
    }
    auto* cell = qobject_cast<KTContactsCell*>(table->dequeueReusableCell(kContactsCell));
    if (!cell) {
        cell = new KTContactsCell(kit::TableViewCell::StyleDefault, kContactsCell);
        // Set only on creation, since a reused cell keeps its delegate.
        cell->setDelegate(this);
    }
    // A reused cell still carries the path of its former row, so this is set on each use.
    cell->setIndexPath(indexPath);
    cell->setDataForCell(m_list.personAt(indexPath));
    return cell;
}

bool ContactsViewController::hasHeader(int section) const
{
    // The order of the tests keeps the index in range: section 0 stops at the first, and section 3
    // reads dataSource[2] only if there are at least three groups. Empty groups get no header.
    return section > 0 && section - 1 < m_list.dataSource.size() && !m_list.dataSource[section - 1].isEmpty();
}

double ContactsViewController::heightForHeaderInSection(kit::TableView*, int section)
{
    // Goes by the same test as viewForHeaderInSection, so a section without a header view also
    // takes no height for one.
    return hasHeader(section) ? 20 : 0;
}

QWidget* ContactsViewController::viewForHeaderInSection(kit::TableView*, int section)
{
    if (!hasHeader(section))
        return nullptr;
    auto* header = new kit::View(QRectF(0, 0, KTStyle::W(), 20));
    header->setBackgroundColor(KTStyle::rowLineGrey());
    auto* label = new kit::Label(QRectF(10, 0, 100, 22), header);
    label->setBackgroundColor(kit::Color::clear());
    label->setTextColor(KTStyle::cancelGrey());
    label->setText(m_list.sectionTitles.value(section - 1));
    return header;
}

void ContactsViewController::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0) {
        // Within this block the local name hides the account() service used elsewhere in the
        // class.
        const auto account = m_list.systemAt(indexPath.row);
        if (!account)
            return;
        // Only these two user types open something, the first by messaging id and the second by
        // buddyUUID; a tap on another type just deselects the row.
        if (account->usertype() == u"msgpush") {
            push(new KTOfficialMessage(account->imCloudID(), 0));
        } else if (account->usertype() == u"system") {
            push(KTNavigator::shared().profile(account->buddyUUID()));
        }
        return;
    }
    if (const KTContactsList::Person person = m_list.personAt(indexPath))
        push(KTNavigator::shared().profile(person->buddyUUID()));
}

void ContactsViewController::push(kit::ViewController* screen)
{
    // Callers hand over what the navigator returns without testing it, so a null screen is turned
    // away here.
    if (!screen)
        return;
    // Has to be set before the push, which reads it when the screen comes in.
    screen->setHidesBottomBarWhenPushed(true);
    KTPushScreen(this, screen);
}

bool ContactsViewController::canEditRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    // The system accounts in section 0 cannot be swiped away.
    return indexPath.section >= 1;
}

void ContactsViewController::commitEditingStyle(kit::TableView*, kit::TableViewCell::EditingStyle style,
                                                const kit::IndexPath& indexPath)
{
    const KTContactsList::Person person = m_list.personAt(indexPath);
    if (style != kit::TableViewCell::EditingStyleDelete || !person)
        return;
    // The answer acts on the person swiped, wherever a load in between has put them.
    const QString uuid = person->buddyUUID();
    // The row stays in the table until the server agrees; a refusal and a network failure both end
    // in removalFailed.
    account().cancelConcernBodyGetWithUUID(
        uuid,
        [this, uuid](const QJsonValue& reply) {
            if (KTReply::result(reply).isSuccess())
                removePeople(uuid);
            else
                removalFailed(QStringLiteral("删除失败"));
        },
        [this](const kit::HttpError&) { removalFailed(QStringLiteral("删除失败")); }, this);
}

void ContactsViewController::removePeople(const QString& uuid)
{
    // The list is changed before the rows are deleted, because the table takes its new row counts
    // from it. No rows come back if a load has already dropped the person, and the table is then
    // left alone.
    const QList<kit::IndexPath> rows = m_list.removePeople(uuid);
    if (rows.isEmpty() || !m_tableView)
        return;
    m_tableView->beginUpdates();
    m_tableView->deleteRowsAtIndexPaths(rows, kit::TableView::RowAnimationFade);
    m_tableView->endUpdates();
}

void ContactsViewController::removalFailed(const QString& hint)
{
    UIViewControllerHUD::showHint(this, hint);
    // Nothing was removed from m_list, so the reload puts the rows back as the list has them.
    if (m_tableView)
        m_tableView->reloadData();
}
