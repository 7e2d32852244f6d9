/*
 * Runs a container with two child screens, where type 1 is the conversation list and type 2 the
 * follows. A segment change sets the type, and the matching child is created on first use or
 * brought forward again, in which case a page view is reported too. Children are held through
 * guarded pointers, so code that reaches them checks for null first. Registration as a chat
 * delegate follows the screen: it is added on load and on each appearance, and removed on
 * disappearance and destruction.
 */
#include "PrivateChat/SubClass/KTIMViewController.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTListTables.h"
#include "Common/KTPageToVLog.h"
#include "Common/KTPushScreen.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "Common/UIViewController+HUD.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ContactsViewController.h"
#include "PrivateChat/SubClass/KTDefriendListController.h"
#include "PrivateChat/SubClass/KTNearbyViewController.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/Strings.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SegmentedControl.h"

namespace {

const QString kChatList = QStringLiteral("ChatListViewController");
const QString kContacts = QStringLiteral("ContactsViewController");
const QString kLogin = QStringLiteral("KTUserLogin");
// Dwell values above this are implausible and sent as "0".
constexpr qint64 kMaxDwell = 66666;

using KTApp::chatManager;

// Falls back to the page name only when the lookup gives a null string; a tag that is empty but
// not null is used as it is.
QString tagOf(const QString& page)
{
    const QString tag = KTPageToVLog::vlogWithPage(page);
    return tag.isNull() ? page : tag;
}

}  // namespace

KTIMViewController::KTIMViewController(int containerType, QObject* parent)
    : kit::ViewController(parent), m_containerType(containerType)
{
}

KTIMViewController::~KTIMViewController()
{
    // The manager must not keep a pointer to a destroyed delegate.
    unregisterNotifications();
}

void KTIMViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::whiteColor());
    setNavigationBar();
    // Loading starts on the conversations, whatever type the constructor was given.
    m_containerType = 1;
    addChildViewControllerWithContailerType(1);
    if (kit::ChatManager* manager = chatManager())
        manager->addDelegate(this, kit::DelegateQueue::None);
    registerNotifications();
}

void KTIMViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    kit::ChatManager* manager = chatManager();
    if (manager && (!manager->isLoggedIn() || !manager->isConnected())) {
        KTAccessNetInfo& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // The login may finish after this controller is gone, so the callback holds a guarded
        // pointer and checks it before touching any member.
        QPointer<KTIMViewController> self(this);
        manager->asyncLogin(
            session.imcloudid(), session.imcloudpwd(),
            [self](const QJsonObject&, const kit::OptionalError& error) {
                if (error) {
                    KT_WARN(QStringLiteral("KTIMViewController_imcloudID login error : ") +
                            error->description);
                    // A failed login is only logged, and the lists are left as they are.
                    return;
                }
                if (!self)
                    return;
                // The type is read when the login completes, not when it starts, so the list
                // refreshed is the one chosen by then. A child that has not been made is skipped.
                if (self->m_containerType == 2 && self->m_contactsVC)
                    self->m_contactsVC->refreshDatsSourceAndView();
                else if (self->m_containerType == 1 && self->m_chatListVC)
                    self->m_chatListVC->refreshDatsSourceAndView();
            },
            this);
    }
    // viewDidDisappear removed the delegate, so each return to the screen has to add it again or
    // the reconnect callbacks would stay silent.
    if (manager)
        manager->addDelegate(this, kit::DelegateQueue::None);
}

void KTIMViewController::viewDidDisappear(bool animated)
{
    kit::ViewController::viewDidDisappear(animated);
    unregisterNotifications();
}

void KTIMViewController::viewWillLayoutSubviews()
{
    for (kit::ViewController* child : childViewControllers())
        if (child->isViewLoaded())
            child->view()->setFrame(view()->bounds());
}

void KTIMViewController::setNavigationBar()
{
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(QStringLiteral("附近"),
                                                                   kit::BarButtonItem::StylePlain, this,
                                                                   [this] { activeRightBarButtonItem(); }));
    navigationItem()->setTitleView(segmentedControl());
}

kit::SegmentedControl* KTIMViewController::segmentedControl()
{
    if (!m_segmentedControl) {
        // The control takes the middle third of the width: at 375 it starts at x 125 and is 125
        // wide. It is made once, so the width is not read again later.
        const double third = KTStyle::W() / 3;
        auto* control =
            KTListTables::titleSegments({QStringLiteral("消息"), QStringLiteral("关注")},
                                        QRectF(third, 0, third, 30), QStringLiteral("segmentedControl"));
        control->addTarget(this, &KTIMViewController::activeSegmentedControl, kit::ControlEventValueChanged);
        m_segmentedControl = control;
    }
    return m_segmentedControl;
}

void KTIMViewController::activeSegmentedControl(kit::SegmentedControl* control)
{
    // Segment 0 gives type 1 and segment 1 gives type 2. With no valid segment the type stays 0,
    // which stops at the assertion in a debug build and returns without a child in a release
    // build.
    m_containerType = 0;
    if (control->selectedSegmentIndex() == 0)
        m_containerType = 1;
    else if (control->selectedSegmentIndex() == 1)
        m_containerType = 2;
    addChildViewControllerWithContailerType(m_containerType);
}

void KTIMViewController::addChildViewControllerWithContailerType(int type)
{
    Q_ASSERT_X(type != 0, "addChildViewControllerWithContailerType",
               "Are you sure yon don't want to load anyone viewController?");
    KTViewController* child = nullptr;
    if (type == 1) {
        // A child that exists is being brought forward, so its page name is set and then reported;
        // pvStatistics reads that name, hence the order. A child made here gets no report from
        // this method.
        if (m_chatListVC) {
            m_page_tagClass = kChatList;
            pvStatistics();
        } else {
            m_chatListVC = new ChatListViewController;
        }
        child = m_chatListVC;
    } else if (type == 2) {
        if (m_contactsVC) {
            m_page_tagClass = kContacts;
            pvStatistics();
        } else {
            m_contactsVC = new ContactsViewController;
        }
        child = m_contactsVC;
    } else {
        // Reached by an unknown type, leaving the current child in front and the delegate unset.
        return;
    }
    child->setDelegate(this);
    adoptChild(child);
}

void KTIMViewController::adoptChild(KTViewController* child)
{
    // Must be read before addChildViewController, which makes this controller the parent;
    // afterwards every child would look old and a new one would miss its appearance calls.
    const bool isNew = child->parentViewController() != this;
    addChildViewController(child);
    view()->addSubview(child->view());
    child->view()->setFrame(view()->bounds());
    // The other child's view may still be in the container, so the chosen one is lifted above it.
    child->view()->raise();
    // A child that comes while the chat home is on screen appears once, as it would under
    // any container; one brought forward again gets nothing.
    if (isNew && isVisible()) {
        child->beginAppearanceTransition(true, false);
        child->endAppearanceTransition();
    }
}

void KTIMViewController::activeRightBarButtonItem()
{
    auto* nearby = new KTNearbyViewController;
    nearby->setHidesBottomBarWhenPushed(true);
    KTPushScreen(this, nearby);
}

void KTIMViewController::activeLeftBarButtonItem()
{
    auto* blocked = new KTDefriendListController;
    blocked->setHidesBottomBarWhenPushed(true);
    KTPushScreen(this, blocked);
}

// An empty stored value, or one equal to the current time, gives "0". When the page or the
// referrer is the login page, the result is the time passed since the stored value: now 1000 and
// stored 940 give "60". Any result above the limit becomes "0", so 66666 is still sent and 66667
// is not.
QString KTIMViewController::orderNumber(const QString& pageTagClass)
{
    KTVlogSingleton& state = KTVlogSingleton::shareKTVlogSingleton();
    const QString stored = state.pv_order_number();
    const qint64 now = kit::integerValue(KTUtility::getTimestamp());
    QString order;
    if (stored.isEmpty() || now == kit::integerValue(stored))
        order = QStringLiteral("0");
    else if (pageTagClass == kLogin || state.pv_refer_tag() == kLogin)
        order = kit::Strings::format("%ld", long(now - kit::integerValue(stored)));
    else
        order = stored;
    if (kit::integerValue(order) > kMaxDwell)
        order = QStringLiteral("0");
    return order;
}

void KTIMViewController::pvStatistics()
{
    KTVlogSingleton& state = KTVlogSingleton::shareKTVlogSingleton();
    pv_upLoadLogWithRefer_tag(tagOf(state.pv_refer_tag()), tagOf(m_page_tagClass),
                              orderNumber(m_page_tagClass));
    // The referrer changes last, because both the record and orderNumber need the previous page.
    // After this call the current page is the referrer of the next record.
    state.setPv_refer_tag(m_page_tagClass);
}

void KTIMViewController::pv_upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                                   const QString& order_number)
{
    KTVlogSingleton::shareKTVlogSingleton().pv_upLoadLogWithRefer_tag(refer_tag, page_tag, order_number);
}

void KTIMViewController::registerNotifications()
{
    // Removing before adding keeps repeated calls from stacking registrations. Both steps are
    // skipped while there is no chat manager.
    unregisterNotifications();
    if (kit::ChatManager* manager = chatManager())
        manager->addDelegate(this, kit::DelegateQueue::None);
}

void KTIMViewController::unregisterNotifications()
{
    if (kit::ChatManager* manager = chatManager())
        manager->removeDelegate(this);
}

void KTIMViewController::networkChanged(int connectionState)
{
    // Only the conversation list is told of the change, and nothing happens before it has been
    // made.
    if (m_chatListVC)
        m_chatListVC->networkChanged(connectionState);
}

bool KTIMViewController::showsReconnectHints()
{
    const QJsonValue value =
        kit::UserDefaults::standard().object(QStringLiteral("identifier_showreconnect_enable"));
    // A missing setting counts as off, so hints need an explicit true value.
    return !kit::isAbsent(value) && kit::boolValue(value);
}

void KTIMViewController::willAutoReconnect()
{
    if (!showsReconnectHints())
        return;
    // Clears the hint on display first, so that the new one replaces it instead of lying over it.
    UIViewControllerHUD::hideHud(this);
    UIViewControllerHUD::showHint(this, kit::localized(QStringLiteral("正在重连中...")));
}

void KTIMViewController::didAutoReconnectFinished(const kit::OptionalError& error)
{
    if (!showsReconnectHints())
        return;
    UIViewControllerHUD::hideHud(this);
    UIViewControllerHUD::showHint(this, kit::localized(error ? QStringLiteral("重连失败，稍候将继续重连")
                                                             : QStringLiteral("重连成功！")));
}

void KTIMViewController::viewController(KTViewController* controller, int transformType)
{
    Q_ASSERT_X(controller, "viewController", "子类派生错误");
    // Release builds drop the assertion, which would leave the parameter unused and cause a
    // warning.
    Q_UNUSED(controller);
    transformViewControllerToTrandsformType(transformType);
}

void KTIMViewController::transformViewControllerToTrandsformType(int transformType)
{
    const QList<kit::ViewController*> children = childViewControllers();
    Q_ASSERT_X(children.size() <= 1, "transformViewControllerToTrandsformType",
               "过多的child view controller 将会消耗更多的内存");
    if (children.isEmpty())
        return;
    auto* first = qobject_cast<KTViewController*>(children.first());
    Q_ASSERT_X(first, "transformViewControllerToTrandsformType", "child view controller 派生错误");
    // Asking for the type already shown changes nothing, and this also covers a first child of
    // another class when assertions are off.
    if (!first || transformType == first->transformType())
        return;
    Q_ASSERT_X(transformType != 0, "transformViewControllerToTrandsformType", "请检查逻辑");
    KTViewController* target = nullptr;
    if (transformType == 2) {
        if (!m_contactsVC)
            m_contactsVC = new ContactsViewController;
        target = m_contactsVC;
    } else if (transformType == 1) {
        if (!m_chatListVC)
            m_chatListVC = new ChatListViewController;
        target = m_chatListVC;
    } else {
        return;
    }
    target->setDelegate(this);
    addChildViewController(target);
    // Going to a lower type flips from the left and to a higher one from the right: from 2 to 1 is
    // left, from 1 to 2 is right.
    const int options = transformType < first->transformType() ? kit::AnimationOptionTransitionFlipFromLeft
                                                               : kit::AnimationOptionTransitionFlipFromRight;
    QPointer<KTViewController> old(first);
    // The old child keeps its parent until the 0.35 second flip ends. It may be destroyed in that
    // time, so the completion checks a guarded pointer.
    transitionFromViewController(first, target, 0.35, options, {}, [old](bool) {
        if (old)
            old->removeFromParentViewController();
    });
}
