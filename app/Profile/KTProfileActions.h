#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "kit/ui/Forward.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class KTMyInforModel;

// What the personal page lends its actions and its loading: the loading view, the boxes
// its answers show, and the navigation stack the opened screens go on.
class KTProfileActionsHost {
public:
    virtual ~KTProfileActionsHost() = default;
    // Starts the loading view for one request; the answer calls what this returns, which
    // stops it and says whether the page lives.
    virtual std::function<bool()> startLoading(const QString& text) = 0;
    // A box over the page.
    virtual void showNotice(const QString& text) = 0;
    // A box over the content below the bar.
    virtual void showNoticeInFrame(const QString& text) = 0;
    virtual void showNetworkToast() = 0;
    virtual void pushScreen(kit::ViewController* screen, bool hideTabBar) = 0;

    // An account-server answer as the page reads it: success runs `accepted`; "-2" shows the
    // message and logs in again 1.5 s later, also when the page has gone meanwhile; another
    // refusal shows its message (none without a "msg"); null (the transfer failed) the toast.
    void answered(const QJsonValue* reply, const std::function<void()>& accepted);
};

// The personal page's actions on another user: follow and unfollow (the bar's button or
// "更多"), block and unblock, report, a chat, and the photo viewer. It acts on the record
// the page shows, changes it only once the server has taken a change, and reaches the page
// through the host. It lives as long as the page (its child): a relation notice that must
// go out after the page closed is KTFollowHelper's.
class KTProfileActions : public QObject, public KTActionSheetDelegate, public KTAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kIconButtonTag = 102065;
    static constexpr int kDefriendAlertTag = 331252;

    KTProfileActions(KTProfileActionsHost* host, QObject* parent);

    void setUUID(const QString& uuid) { m_uuid = uuid; }
    void setUserModel(const std::shared_ptr<KTMyInforModel>& record) { m_userModel = record; }
    // The relation notice's type of the last change or chat.
    int followType() const { return m_followType; }

    // The bar's "关注": follows unless the page's user is followed already.
    void onclickFollow(kit::Button* sender);
    void onclickPrivateChat(kit::Button* sender);
    // The header's photo buttons, tagged kIconButtonTag + index.
    void showFullScreenImageView(kit::Button* sender);
    void followUser();
    void cancelFollowUser();
    void defriendUser();
    void cancelDefriendUser();
    void reportUser();
    // Declared for a block notice; blocking sends none, so it sends nothing.
    void messageWithDefriendStatus(int status);

    // The "更多" sheet's entries, top to bottom, for the record on show.
    QStringList moreSheetTitles() const;
    void showMoreSheet();
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

signals:
    // The server took a follow (true) or an unfollow (false).
    void followChanged(bool following);

private:
    // Follows or unfollows the shown person behind the loading view.
    void changeFollow(bool follow);
    void relationRequest(const QString& loadingText, bool defriend);

    KTProfileActionsHost* m_host;
    QString m_uuid;
    std::shared_ptr<KTMyInforModel> m_userModel;
    int m_followType = 0;
};
