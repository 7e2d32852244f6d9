/*
 * Shows a list of questions whose rows fold open, from a built-in list that a successful server
 * answer replaces. Both lists live in m_items, which the table reads by row for count, height and
 * content. The buttons in a cell carry their row in the tag; a tap turns the tag back into a row,
 * changes the isOpenUp flags and reloads the table. m_buttonTag remembers the last row toggled,
 * and it is the one row that can be open.
 */
#include "UserCenter/KTUserCenterHelp.h"

#include "Common/KTAppInterface.h"
#include "Common/KTAppState.h"
#include "Common/KTCommonResources.h"
#include "Common/KTNavigator.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTReply.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTHelpCell.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

namespace {

using KTStyle::H;
using KTStyle::W;

// Height of a closed row, and also of the link line under an open answer; the cell gets the same
// value for its own layout.
constexpr double kFoldHeight = 50;

// The picture help's address: the item's own, "http://" put before one without a scheme;
// only a web address opens.
QUrl pictureHelpAddress(const QString& text)
{
    QString address = text.trimmed();
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty() ? url : QUrl();
}

}  // namespace

KTUserCenterHelp::KTUserCenterHelp(QObject* parent) : KTViewController(parent) {}

KTUserCenterHelp::~KTUserCenterHelp()
{
    // BGView() creates the view without a parent and viewDidLoad() attaches it, so before that the
    // screen has to free it.
    KTDeleteUnparented(m_BGView);
}

void KTUserCenterHelp::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setTitle(QStringLiteral("使用帮助"));
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTUserCenterHelp::onclickLeftButtonItem));
    // Must come before the request: the list is appended, so running it after an answer would add
    // the built-in questions to the server's.
    helpListInfoInit();
    getHelpList();
    view()->addSubview(BGView());
    BGView()->addSubview(helpTableView());
}

void KTUserCenterHelp::onclickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

kit::View* KTUserCenterHelp::BGView()
{
    if (!m_BGView) {
        m_BGView = new kit::View(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_BGView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_BGView;
}

kit::TableView* KTUserCenterHelp::helpTableView()
{
    if (!m_helpTableView) {
        m_helpTableView = new kit::TableView(BGView()->bounds(), kit::TableView::Plain);
        m_helpTableView->setDataSource(this);
        m_helpTableView->setDelegate(this);
        m_helpTableView->setTableFooterView(new kit::View);
        m_helpTableView->setBackgroundColor(kit::Color::clear());
    }
    return m_helpTableView;
}

void KTUserCenterHelp::helpListInfoInit()
{
    // A second call would list each built-in question twice.
    m_items.append(KTUserCenterHelpModel::builtInList());
}

void KTUserCenterHelp::getHelpList()
{
    setStatusBarNetworkActivity(true);
    KTAppInterface::shareKTAppInterface().getHelpListSuccess(
        [this](const QJsonValue& reply) {
            setStatusBarNetworkActivity(false);
            KT_LOG(QStringLiteral("获取帮助信息列表=") + kit::describe(reply));
            helpListAnswered(reply);
        },
        [](const kit::HttpError&) {
            // A failed request is just logged; the built-in questions stay on screen without a
            // notice.
            setStatusBarNetworkActivity(false);
            KT_LOG(QStringLiteral("获取帮助信息列表=Error"));
        },
        this);
}

void KTUserCenterHelp::helpListAnswered(const QJsonValue& reply)
{
    const KTReply answer = KTReply::status(reply);
    // An answer that is no dictionary has no message to show, so it is dropped and the present
    // list stays.
    if (!answer.isDictionary())
        return;
    if (!answer.isSuccess()) {
        // A refusal shows the server's message and also keeps the present list.
        KTScreenFeedback::showNotice(BGView(), BGView()->bounds(), answer.message(), 2);
        return;
    }
    // Only a "200" replaces the list, all closed; the remembered open row stays as it is.
    m_items = KTUserCenterHelpModel::listWithObjlist(answer.payload());
    helpTableView()->reloadData();
}

double KTUserCenterHelp::calculateCellHeightWithText(const QString& text)
{
    // Uses the cell's own measurement, so the row height matches the text the cell lays out.
    return KTHelpCell::calculateContentLabelHeightWithText(text);
}

double KTUserCenterHelp::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    // A row outside the list gets the closed height, matching the unfilled cell that
    // cellForRowAtIndexPath() returns for it.
    if (indexPath.row < 0 || indexPath.row >= m_items.size())
        return kFoldHeight;
    const KTUserCenterHelpModel& item = *m_items.at(indexPath.row);
    if (!item.isOpenUp)
        return kFoldHeight;
    // Title line, answer and, with a link, one more line: an answer 120 high takes 120 + 50 = 170,
    // or 220 with a picture help.
    return calculateCellHeightWithText(item.content) + kFoldHeight + (item.hasLink() ? kFoldHeight : 0);
}

kit::TableViewCell* KTUserCenterHelp::cellForRowAtIndexPath(kit::TableView* table,
                                                            const kit::IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("helpCell");
    // The cast gives null for an empty queue as well as for a cell of another type; both lead to a
    // new cell.
    auto* cell = qobject_cast<KTHelpCell*>(table->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new KTHelpCell(kit::TableViewCell::StyleDefault, identifier, kFoldHeight);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyleNone);
        // Targets are added at creation only. Adding them at each reuse would make one tap call
        // the handler several times, and an even number of toggles would leave the row as it was.
        cell->button()->addTarget(this, &KTUserCenterHelp::onclickButton, kit::ControlEventTouchUpInside);
        cell->webButton()->addTarget(this, &KTUserCenterHelp::onclickWebButton,
                                     kit::ControlEventTouchUpInside);
    }
    const int r = indexPath.row;
    if (r < 0 || r >= m_items.size())
        return cell;
    const KTUserCenterHelpModel& item = *m_items.at(r);
    cell->button()->setSelected(item.isOpenUp);
    cell->setContentText(item.content);
    cell->setUrl(item.url);
    cell->layoutCellFrameInShowOrHiddenWith(item.isOpenUp);
    cell->button()->setTitle(item.title);
    // Written at each fill, because a reused cell still carries the tags of its former row. Row 3
    // gives 60570 here and 50570 below; the bases lie 10000 apart, so the two ranges stay separate
    // up to that many rows.
    cell->webButton()->setTag(kWebButtonTagBase + r);
    cell->button()->setTag(kButtonTagBase + r);
    return cell;
}

void KTUserCenterHelp::onclickButton(kit::Button* button)
{
    // Undoes the tagging: 50570 gives row 3. A tag that no longer fits the list is ignored.
    const int r = button->tag() - kButtonTagBase;
    if (r < 0 || r >= m_items.size())
        return;
    // m_buttonTag starts at 0 although nothing is open, so a first tap on row 0 toggles it from
    // closed to open. A first tap on row 4 closes row 0, which has no effect, and opens row 4. The
    // same toggle works after a new list has arrived with all rows closed.
    if (r == m_buttonTag) {
        m_items[r]->isOpenUp = !m_items[r]->isOpenUp;
    } else {
        // A remembered row beyond a shorter new list has nothing to close.
        if (m_buttonTag >= 0 && m_buttonTag < m_items.size())
            m_items[m_buttonTag]->isOpenUp = false;
        m_buttonTag = r;
        m_items[r]->isOpenUp = true;
    }
    // Makes the table ask for the heights again, since up to two rows have changed theirs.
    helpTableView()->reloadData();
}

void KTUserCenterHelp::onclickWebButton(kit::Button* button)
{
    const int r = button->tag() - kWebButtonTagBase;
    if (r < 0 || r >= m_items.size())
        return;
    // Fetched first because both outcomes below, failure page and web page, need a stack to push
    // on.
    kit::NavigationController* nav = navigationController();
    if (!nav)
        return;
    if (!KTAppState::isNetworkReachable()) {
        auto* failer = new KTNetworkFailer;
        failer->setHidesBottomBarWhenPushed(true);
        failer->setTitle(QStringLiteral("找不到网页"));
        nav->pushViewController(failer, true);
        return;
    }
    const QUrl url = pictureHelpAddress(m_items.at(r)->url);
    // An address that can't be opened makes the tap do nothing.
    if (url.isEmpty())
        return;
    if (kit::ViewController* page = KTNavigator::shared().webPage(url))
        nav->pushViewController(page, true);
}
