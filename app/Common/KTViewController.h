#pragma once

#include "kit/messaging/ChatManagerDelegate.h"
#include "kit/ui/Image.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WeakDelegate.h"

#include <QList>
#include <QString>

class KTViewController;

// A container screen that shows screens as switchable children (the chat tab).
class KTContainerDelegate {
public:
    virtual ~KTContainerDelegate() = default;
    virtual void viewController(KTViewController* controller, int transformType)
    {
        Q_UNUSED(controller);
        Q_UNUSED(transformType);
    }
};

// The base of nearly every screen: white background, light status bar, page-view
// reports as screens come and go, the unread chat badge, the forced new log-in and
// the texts of the servers' status codes.
class KTViewController : public kit::ViewController, public kit::ChatManagerDelegate {
    Q_OBJECT
public:
    explicit KTViewController(QObject* parent = nullptr);
    ~KTViewController() override;

    // Every screen of the app is named after its own class (page reports, the log-in check).
    QString className() const override { return QString::fromLatin1(metaObject()->className()); }

    KTContainerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTContainerDelegate* delegate) { m_delegate = delegate; }
    virtual int transformType() const { return 0; }

    QList<kit::Image>& headerIdleImageArray();
    void setHeaderIdleImageArray(const QList<kit::Image>& images) { m_idle = images; }
    QList<kit::Image>& headerPullingImageArray();
    void setHeaderPullingImageArray(const QList<kit::Image>& images) { m_pulling = images; }
    QList<kit::Image>& headerRefreshingImageArray();
    void setHeaderRefreshingImageArray(const QList<kit::Image>& images) { m_refreshing = images; }

    QString refer_tagClass() const { return m_refer_tagClass; }
    void setRefer_tagClass(const QString& value) { m_refer_tagClass = value; }
    QString page_tagClass() const { return m_page_tagClass; }
    void setPage_tagClass(const QString& value) { m_page_tagClass = value; }
    QString tapMessageIndex() const { return m_tapMessageIndex; }
    void setTapMessageIndex(const QString& value) { m_tapMessageIndex = value; }
    QString tapUserTopicIndex() const { return m_tapUserTopicIndex; }
    void setTapUserTopicIndex(const QString& value) { m_tapUserTopicIndex = value; }
    qint64 unReadCount() const { return m_unReadCount; }
    void setUnReadCount(qint64 value) { m_unReadCount = value; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void someBackgroundMethod();
    void someActiveMethod();
    void registerNotifications();
    void unregisterNotifications();

    void tapMessageBoardIndex(const QString& index) { m_tapMessageIndex = index; }
    void tapUserTopicIndex(const QString& index) { m_tapUserTopicIndex = index; }

    void pv_upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                   const QString& order_number);

    // A mainland mobile number's length in characters: what number fields accept and
    // what a number must have to be checked or looked up.
    static constexpr int kMobileLength = 11;
    static bool isValidateMobile(const QString& mobile);
    static void setStatusBarHidden(bool hidden);
    static void setStatusBarNetworkActivity(bool visible);
    static void setStatusBarStyle(int style);

    // Status-code texts; a null QString for a code the table does not list.
    static QString accountSystemHttpType(qint64 code);
    static QString appInterfaceHttpStatus(qint64 status);
    static QString indentHttpType(qint64 code);

    // Forced new log-in after an invalid token.
    void loginAgain();
    // The same for an answer that came after its screen went: `tabs` is the tab screen
    // the screen sat in (none: no tab to select).
    static void loginAgainFrom(kit::TabBarController* tabs);
    void loginAgainAppCommon();
    void setupUnreadMessageCount();
    // The chat tab's badge (the third tab of the root); "" removes it.
    void setChatTabBadgeValue(const QString& badge);

    // The part of every forced new log-in: resets the token and the messaging
    // password to "0" and presents the log-in screen (comeFrom 0) modally from the
    // top-most presented screen of the delegate's window. When a log-in screen is
    // already up nothing more happens; answers whether one was presented.
    static bool presentLoginAgain();
    // Whether a log-in screen is the window's root or presented over it.
    static bool isLoginScreenUp();

    // Chat manager callbacks.
    void didUpdateConversationList(const QList<std::shared_ptr<kit::Conversation>>&) override;
    void didUnreadMessagesCountChanged() override;
    void didFinishedReceiveOfflineMessages(const QList<kit::MessagePtr>&) override;
    void didFinishedReceiveOfflineCmdMessages(const QList<kit::MessagePtr>&) override {}

private:
    kit::WeakDelegate<KTContainerDelegate> m_delegate;
    QList<kit::Image> m_idle, m_pulling, m_refreshing;
    QString m_refer_tagClass, m_page_tagClass, m_tapMessageIndex, m_tapUserTopicIndex;
    qint64 m_unReadCount = 0;
};
