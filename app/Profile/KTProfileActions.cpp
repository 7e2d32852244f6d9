/*
 * Turns taps on another user's profile into relation requests, dialogs and pushed screens.
 * Following and blocking take the same path: the host's loading view starts, the request goes out,
 * the answer stops the view, and answered() decides whether the success callback may change the
 * record. The sheet's titles and the handling of its taps both read that record, so a change the
 * server took shows the next time the sheet opens. The sheet and the block dialog report back
 * through the delegate methods, which use tags to tell their senders apart.
 */
#include "Profile/KTProfileActions.h"

#include "Common/KTChatMessgeExt.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTFollowHelper.h"
#include "Common/KTNavigator.h"
#include "Common/KTReply.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTViewController.h"
#include "Profile/KTAlterCoverController.h"
#include "Profile/KTMyInforModel.h"
#include "kit/core/Clock.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

constexpr int kMoreSheetTag = 121071;
constexpr int kChangeCoverSheetTag = 102165;

}  // namespace

void KTProfileActionsHost::answered(const QJsonValue* reply, const std::function<void()>& accepted)
{
    // Null stands for a failed transfer. A caller with its own failure callback, such as
    // relationRequest(), shows the toast itself and passes a real reply here.
    if (!reply) {
        showNetworkToast();
        return;
    }
    const KTReply answer = KTReply::result(*reply);
    // A reply that is no dictionary ends here: `accepted` doesn't run and no box is shown.
    if (!answer.isDictionary())
        return;
    if (answer.isSuccess()) {
        accepted();
        return;
    }
    if (answer.hasCode(-2)) {
        showNotice(answer.message());
        // Bound to the application, not to the page: the user may go back within the 1.5 s.
        kit::after(QCoreApplication::instance(), 1.5, [] {
            KTViewController screen;
            screen.loginAgain();
        });
        return;
    }
    // A refusal without a "msg" has nothing to say: no "(null)" box.
    showNotice(answer.messageText());
}

KTProfileActions::KTProfileActions(KTProfileActionsHost* host, QObject* parent)
    : QObject(parent), m_host(host)
{
}

void KTProfileActions::onclickFollow(kit::Button*)
{
    if (m_userModel && m_userModel->follow_status != QLatin1String("1"))
        followUser();
}

// ---------------------------------------------------------------------------------------
// The "更多" sheet and the block dialog

QStringList KTProfileActions::moreSheetTitles() const
{
    // Both texts stay empty without a record or with a status other than those tested. As an
    // example, follow_status "2" with defriend_status "1" gives 关注, 取消拉黑, 举报 from top to bottom.
    QString follow;
    QString block;
    if (m_userModel) {
        const QString& f = m_userModel->follow_status;
        if (f == QLatin1String("1") || f == QLatin1String("3"))
            follow = QStringLiteral("取消关注");
        else if (f == QLatin1String("0") || f == QLatin1String("2"))
            follow = QStringLiteral("关注");
        const QString& d = m_userModel->defriend_status;
        if (d == QLatin1String("1"))
            block = QStringLiteral("取消拉黑");
        else if (d == QLatin1String("0"))
            block = QStringLiteral("拉黑");
    }
    // It's all three entries or the report alone, because the click handler goes by position.
    // Leaving out just the block entry would put the follow entry at 2, which the handler treats
    // as blocking.
    if (!follow.isEmpty() && !block.isEmpty())
        return {follow, block, QStringLiteral("举报")};
    return {QStringLiteral("举报")};
}

void KTProfileActions::showMoreSheet()
{
    KTActionSheetWithOthersButtonTitlesAndTag(moreSheetTitles(), this, kMoreSheetTag);
}

void KTProfileActions::KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex)
{
    // Handled before the record is tested, since changing the cover needs no record. A sheet with
    // any other tag is treated as the "更多" sheet.
    if (actionSheet && actionSheet->tag() == kChangeCoverSheetTag) {
        if (buttonIndex == 1)
            m_host->pushScreen(new KTAlterCoverController, false);
        return;
    }
    if (!m_userModel)
        return;
    // Buttons count from the bottom: 3 is follow, 2 is block and 1 is report, so the report keeps
    // its number when it's the only entry. The status is read again at the tap and decides the
    // direction of the request, not the title that was shown.
    if (buttonIndex == 3) {
        const QString& f = m_userModel->follow_status;
        if (f == QLatin1String("0") || f == QLatin1String("2"))
            followUser();
        else if (f == QLatin1String("1") || f == QLatin1String("3"))
            cancelFollowUser();
    } else if (buttonIndex == 2) {
        // Blocking asks first and sends its request from the dialog's callback; unblocking is sent
        // at once.
        const QString& d = m_userModel->defriend_status;
        if (d == QLatin1String("0")) {
            auto* dialog =
                new KTAlertView(QStringLiteral("提示"), QStringLiteral("拉黑"), QStringLiteral("取消"),
                                QStringLiteral("拉黑后将不再收到对方的私聊信息，是否拉黑？"));
            dialog->setDelegate(this);
            dialog->setTag(kDefriendAlertTag);
            dialog->show();
        } else if (d == QLatin1String("1")) {
            cancelDefriendUser();
        }
    } else if (buttonIndex == 1) {
        reportUser();
    }
}

void KTProfileActions::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    // Read before the dialog is removed, so that nothing touches the dialog afterwards.
    const int tag = alertView->tag();
    alertView->removeFromSuperview();
    // Button 0 is the confirming "拉黑"; any other button just closes the dialog.
    if (tag == kDefriendAlertTag && buttonIndex == 0)
        defriendUser();
}

// ---------------------------------------------------------------------------------------
// Relation requests

void KTProfileActions::followUser()
{
    changeFollow(true);
}

void KTProfileActions::cancelFollowUser()
{
    changeFollow(false);
}

void KTProfileActions::changeFollow(bool follow)
{
    if (!m_userModel)
        return;
    auto stop = m_host->startLoading(follow ? QStringLiteral("正在关注") : QStringLiteral("取消关注"));
    const KTMyInforModel& r = *m_userModel;
    const KTFollowHelper::ProfilePeer peer{m_uuid,     r.imcloudid,     r.nickname,
                                           r.avatar(), r.follow_status, r.defriend_status};
    const int followType = follow ? KTChatMessgeExt::FollowTypeFollow : KTChatMessgeExt::FollowTypeUnfollow;
    // The answer may come after this object is destroyed, and the QPointer is null by then. In the
    // reply callback stop() stands first in the condition, so the loading view is ended even when
    // `self` is gone.
    QPointer<KTProfileActions> self(this);
    KTFollowHelper::changeProfileRelation(
        follow, peer, this,
        [self, stop, follow, followType](const QJsonValue* reply, const QString& status) {
            if (!stop() || !self)
                return;
            // answered() runs the callback before it returns, so the test of `self` above still
            // holds inside it. The new status is the one KTFollowHelper hands over, not one worked
            // out here; listeners of followChanged() find it already in the record.
            self->m_host->answered(reply, [self, status, follow, followType] {
                self->m_userModel->follow_status = status;
                self->m_followType = followType;
                emit self->followChanged(follow);
            });
        },
        [self] {
            if (self)
                self->m_host->showNoticeInFrame(KTFollowHelper::protectedNoticeText());
        });
}

// Serves both blocking and unblocking, which differ in the client call and in the status written
// on success, "1" or "0". After a refusal or a transfer error the record keeps its old status, so
// the sheet goes on offering the same action.
void KTProfileActions::relationRequest(const QString& loadingText, bool defriend)
{
    auto stop = m_host->startLoading(loadingText);
    auto success = [this, stop, defriend](const QJsonValue& reply) {
        if (!stop())
            return;
        m_host->answered(&reply, [this, defriend] {
            // defriendUser() and cancelDefriendUser() can be called without a record, so there may
            // be none to update.
            if (m_userModel)
                m_userModel->defriend_status = defriend ? QStringLiteral("1") : QStringLiteral("0");
        });
    };
    auto failure = [this, stop](const kit::HttpError&) {
        if (stop())
            m_host->showNetworkToast();
    };
    auto& client = KTUserAccountInterface::shareKTAppInterface();
    if (defriend)
        client.defriendGetWithUUID(m_uuid, success, failure, this);
    else
        client.cancelDefriendGetWithUUID(m_uuid, success, failure, this);
}

void KTProfileActions::defriendUser()
{
    relationRequest(QStringLiteral("正在拉黑"), true);
}

void KTProfileActions::cancelDefriendUser()
{
    relationRequest(QStringLiteral("取消拉黑"), false);
}

void KTProfileActions::messageWithDefriendStatus(int status)
{
    Q_UNUSED(status);
}

// ---------------------------------------------------------------------------------------
// Chat, report and photos

void KTProfileActions::onclickPrivateChat(kit::Button*)
{
    if (!m_userModel)
        return;
    // Set before the account check, so followType() reports a message even when the chat doesn't
    // open.
    m_followType = KTChatMessgeExt::FollowTypeMessage;
    const KTMyInforModel& r = *m_userModel;
    if (!KTFollowHelper::isUsableChatter(r.imcloudid)) {
        m_host->showNoticeInFrame(QStringLiteral("对方账号保护中,无法聊天!"));
        return;
    }
    // The person's name, avatar and relation go along to the chat screen as the message extension.
    // The record keeps both statuses as text, and the extension takes them as integers.
    KTChatMessgeExt ext;
    const QJsonObject messageExt =
        ext.messageWithMessageExtNickname(r.nickname, r.avatar(), kit::intValue(r.follow_status),
                                          m_followType, r.uuid, kit::intValue(r.defriend_status));
    m_host->pushScreen(KTNavigator::shared().chat({r.imcloudid, r.uuid, r.nickname, messageExt}), false);
}

void KTProfileActions::reportUser()
{
    m_host->pushScreen(KTNavigator::shared().reportUser(m_uuid), true);
}

void KTProfileActions::showFullScreenImageView(kit::Button* sender)
{
    // The avatar list is tested here because the viewer is opened at an index into it. That index
    // is the button's tag less kIconButtonTag: tag 102067 opens the photo at index 2.
    if (!m_userModel || m_userModel->avatars().isEmpty() || !sender)
        return;
    m_host->pushScreen(KTNavigator::shared().photos(QJsonArray::fromStringList(m_userModel->avatars()),
                                                    sender->tag() - kIconButtonTag, 1),
                       false);
}
