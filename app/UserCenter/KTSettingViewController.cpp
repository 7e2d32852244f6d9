/*
 * Shows the settings as a table driven by m_rows: a row's cellState decides how it looks and its
 * describe what a tap does. viewDidLoad nests the views, which are built by their getters on first
 * use, and then has the cache measured. The size in m_cacheSize is shared by the measuring, the
 * cache row and the clearing, and each later change needs a reloadData() to become visible.
 */
#include "UserCenter/KTSettingViewController.h"

#include "Common/KTAlertView.h"
#include "Common/KTAppState.h"
#include "Common/KTCommonResources.h"
#include "Common/KTNavigator.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTPushScreen.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTUserCenterInfo.h"
#include "kit/core/Clock.h"
#include "kit/core/Strings.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"

#include <algorithm>

namespace {

using KTStyle::H;
using KTStyle::W;

// How long a notice box stays before it runs its block.
constexpr double kNoticeLifetime = 1.5;

// 45 points at width 320, growing with the screen: about 52.7 at 375. The table rows and the
// log-out button share it.
double rowHeight()
{
    return 45 * W() / 320;
}

// Measuring and clearing both go through here, so the size shown belongs to the cache that gets
// emptied.
kit::ImageCache& imageCache()
{
    return kit::ImageLoader::sharedLoader().cache();
}

}  // namespace

KTSettingViewController::KTSettingViewController(QObject* parent) : KTViewController(parent) {}

KTSettingViewController::~KTSettingViewController()
{
    // The getter makes this view without a parent, and only initSubviews puts it into the page. If
    // the getter ran but the page was never loaded, no parent would delete it.
    KTDeleteUnparented(m_backgroundView);
}

// Each inner list is a section. An "M" in the second text marks the cache row, whose size is
// replaced by the measured one when drawn. The third is either a word that didSelectRowAtIndexPath
// handles itself or the name given to the screen factory, so changing one means changing its
// counterpart too.
QList<QList<KTSettingViewController::Row>> KTSettingViewController::userArray()
{
    return {
        {{"修改密码", "0", "KTWebViewController"}},
        {{"黑名单", "0", "KTDefriendListController"}},
        {{"清空缓存", "0.0M", "clearUserCache"},
         {"意见反馈", "0", "KTAdviceFeedback"},
         {"关于我们", "0", "KTAboutWe"}},
    };
}

// Keeps one decimal and raises a negative size to zero: 12.34 becomes "12.3M", and -1 becomes
// "0.0M".
QString KTSettingViewController::cacheSizeText(double mebibytes)
{
    // An empty cache, just cleared or never filled, says so ("0.0M") rather than nothing.
    return kit::Strings::format("%.1fM", std::max(0.0, mebibytes));
}

// Bytes divided by 1024 * 1024, so 5242880 bytes give 5.0.
double KTSettingViewController::measuredCacheSize()
{
    return double(imageCache().getSize()) / 1048576.0;
}

void KTSettingViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setTitle(QStringLiteral("设置"));
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTSettingViewController::onclickLeftButtonItem));
    // The views come first, because the measuring that follows ends in a reload of the table.
    initSubviews();
    getUserImageCacheSize();
}

void KTSettingViewController::initSubviews()
{
    // Read before the table is created, so the first rows drawn already have a size to show.
    m_cacheSize = measuredCacheSize();
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(settingTableView());
    footView()->addSubview(logoutButton());
    settingTableView()->setTableFooterView(footView());
}

void KTSettingViewController::onclickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTSettingViewController::getUserImageCacheSize()
{
    // Put off to the next turn so that viewDidLoad can return first; the reload then brings the
    // new figure into the cache row.
    kit::onNextTurn(this, [this] {
        m_cacheSize = measuredCacheSize();
        settingTableView()->reloadData();
    });
}

// --- views ------------------------------------------------------------------------------

kit::View* KTSettingViewController::backgroundView()
{
    // The pointer is a QPointer and turns null if the view is deleted, in which case the next call
    // builds a new one. The other getters work the same way.
    if (!m_backgroundView) {
        m_backgroundView = new kit::View(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_backgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_backgroundView;
}

kit::TableView* KTSettingViewController::settingTableView()
{
    if (!m_settingTableView) {
        m_settingTableView = new kit::TableView(view()->bounds(), kit::TableView::Plain);
        m_settingTableView->setBackgroundColor(kit::Color::clear());
        m_settingTableView->setDataSource(this);
        m_settingTableView->setDelegate(this);
    }
    return m_settingTableView;
}

kit::View* KTSettingViewController::footView()
{
    if (!m_footView) {
        // Room for the gap and the button below it: at width 320 the view is 65 high and the
        // button takes 20 to 65.
        m_footView = new kit::View(QRectF(0, 0, W(), rowHeight() + kSectionSpace));
        m_footView->setBackgroundColor(kit::Color::clear());
    }
    return m_footView;
}

kit::Button* KTSettingViewController::logoutButton()
{
    if (!m_logoutButton) {
        m_logoutButton = new kit::Button(QRectF(0, kSectionSpace, W(), rowHeight()));
        m_logoutButton->setBackgroundColor(kit::Color::whiteColor());
        m_logoutButton->setTitle(QStringLiteral("退出登录"));
        m_logoutButton->setTitleColor(kit::Color::black());
        m_logoutButton->addTarget(this, &KTSettingViewController::onClickLogout,
                                  kit::ControlEventTouchUpInside);
    }
    return m_logoutButton;
}

// --- rows -------------------------------------------------------------------------------

int KTSettingViewController::numberOfRowsInSection(kit::TableView*, int section)
{
    // A section outside the list has no rows, which also keeps at() within its range.
    return section >= 0 && section < m_rows.size() ? int(m_rows.at(section).size()) : 0;
}

double KTSettingViewController::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    return rowHeight();
}

QWidget* KTSettingViewController::viewForHeaderInSection(kit::TableView*, int)
{
    // An empty, clear view: the background shows through it as the gap between the sections.
    auto* header = new kit::View(QRectF(0, 0, W(), kSectionSpace));
    header->setBackgroundColor(kit::Color::clear());
    return header;
}

kit::TableViewCell* KTSettingViewController::cellForRowAtIndexPath(kit::TableView* table,
                                                                   const kit::IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("identifier");
    kit::TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new kit::TableViewCell(kit::TableViewCell::StyleValue1, identifier);
    // An index past the rows gets a cell as it is, since the table must be given one.
    if (indexPath.section >= m_rows.size() || indexPath.row >= m_rows.at(indexPath.section).size())
        return cell;
    const Row& row = m_rows.at(indexPath.section).at(indexPath.row);
    // All rows share one reuse identifier, so both branches set the detail text and the accessory.
    // Otherwise a cell that once showed the cache size could keep it under another title.
    if (!row.cellState.contains(u'M')) {
        cell->setAccessoryType(kit::TableViewCell::AccessoryDisclosureIndicator);
        cell->detailTextLabel()->setText(QString());
    } else {
        cell->detailTextLabel()->setText(cacheSizeText(m_cacheSize));
        cell->detailTextLabel()->setTextColor(KTStyle::green());
        cell->setAccessoryType(kit::TableViewCell::AccessoryNone);
    }
    cell->textLabel()->setText(row.cellText);
    return cell;
}

void KTSettingViewController::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section >= m_rows.size() || indexPath.row >= m_rows.at(indexPath.section).size())
        return;
    // Two rows are handled here: the password page needs an address and a network check, and
    // clearing the cache opens no screen. Any other text is the name of the screen to create and
    // push.
    const QString describe = m_rows.at(indexPath.section).at(indexPath.row).describe;
    if (describe == u"KTWebViewController") {
        changePassword();
        return;
    }
    if (describe == u"clearUserCache") {
        clearUserCache();
        return;
    }
    kit::ViewController* screen = kit::ScreenFactory::create(describe);
    KTPushScreen(this, screen);
}

void KTSettingViewController::changePassword()
{
    kit::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // Without a network the failure page is pushed under the same title, in place of a web page
    // that could not load.
    if (!KTAppState::isNetworkReachable()) {
        auto* failer = new KTNetworkFailer;
        failer->setTitle(QStringLiteral("修改密码"));
        nav->pushViewController(failer, true);
        return;
    }
    // The address carries the token: nothing may hand it on.
    if (kit::ViewController* page =
            KTNavigator::shared().webPage(KTUserCenterInfo::changePasswordAddress(), false))
        nav->pushViewController(page, true);
}

void KTSettingViewController::clearUserCache()
{
    // The notice runs its block later, when this screen may already be gone, so the block checks
    // this weak pointer first.
    QPointer<KTSettingViewController> self(this);
    auto* alert = new KTAlertView(backgroundView()->bounds(), QStringLiteral("缓存已经清空完毕！"), 2);
    // The notice leaves the row to the finger: a tap while it shows clears again and says so.
    alert->setUserInteractionEnabled(false);
    alert->show(backgroundView(), [self] {
        if (!self)
            return;
        // Set to 0 rather than measured, because the disk is cleared by a separate timer of the
        // same length, which may not have fired yet.
        self->m_cacheSize = 0;
        self->settingTableView()->reloadData();
    });
    // The clearing belongs to the notice's time, not to this screen: it still happens when
    // the user has left the settings before the notice goes (which takes the notice along).
    kit::after(&kit::Application::sharedApplication(), kNoticeLifetime, [] { imageCache().clearDisk(); });
}

// Asks no question first and does no clean-up of its own; loginAgain() takes over from here.
void KTSettingViewController::onClickLogout()
{
    loginAgain();
}
