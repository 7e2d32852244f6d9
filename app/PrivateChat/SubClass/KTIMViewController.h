#pragma once

#include "Common/KTViewController.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ContactsViewController.h"

#include "kit/messaging/ChatManagerDelegate.h"
#include "kit/ui/Forward.h"
#include "kit/ui/ViewController.h"

#include <QPointer>

// The chat tab's root: a container of the conversation list ("消息") and the following
// list ("关注") under a segment switch in the bar, with "附近" for the nearby people. It
// logs in to the messaging service whenever it comes on screen logged out or
// disconnected, and shows reconnect hints when the user defaults ask for them.
class KTIMViewController : public kit::ViewController,
                           public KTContainerDelegate,
                           public kit::ChatManagerDelegate {
    Q_OBJECT
public:
    explicit KTIMViewController(QObject* parent = nullptr) : KTIMViewController(0, parent) {}
    explicit KTIMViewController(int containerType, QObject* parent = nullptr);
    ~KTIMViewController() override;
    QString className() const override { return QStringLiteral("KTIMViewController"); }

    int containerType() const { return m_containerType; }
    void setContainerType(int type) { m_containerType = type; }
    QString page_tagClass() const { return m_page_tagClass; }
    void setPage_tagClass(const QString& value) { m_page_tagClass = value; }
    ChatListViewController* chatList() const { return m_chatListVC; }
    ContactsViewController* contacts() const { return m_contactsVC; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void setNavigationBar();
    kit::SegmentedControl* segmentedControl();
    void activeSegmentedControl(kit::SegmentedControl* control);
    // Makes the child of `type` (1 conversations, 2 follows) on first need and brings it
    // to the front.
    void addChildViewControllerWithContailerType(int type);
    // "附近": the nearby people, without the bottom bar.
    void activeRightBarButtonItem();
    // The block list (no control of the screen calls it).
    void activeLeftBarButtonItem();
    void pvStatistics();
    void pv_upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                   const QString& order_number);
    void registerNotifications();
    void unregisterNotifications();
    void networkChanged(int connectionState);

    // The flip between the children (nothing sends it).
    void viewController(KTViewController* controller, int transformType) override;
    void transformViewControllerToTrandsformType(int transformType);

    void willAutoReconnect() override;
    void didAutoReconnectFinished(const kit::OptionalError& error) override;

private:
    // Adds a new child, giving it its appearance when the chat home is on screen.
    void adoptChild(KTViewController* child);
    static bool showsReconnectHints();
    // The order number the chat home's own page-view record carries.
    static QString orderNumber(const QString& pageTagClass);

    int m_containerType = 0;
    QString m_page_tagClass;
    QPointer<ChatListViewController> m_chatListVC;
    QPointer<ContactsViewController> m_contactsVC;
    QPointer<kit::SegmentedControl> m_segmentedControl;
};
