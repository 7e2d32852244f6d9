// The personal page's actions: the bottom bar, the "更多" sheet, the four relation
// requests, the relation notices, and opening a chat, the report screen and the photos.
#include "Common/KTAccessNetInfo.h"
#include "Common/KTReply.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTFollowHelper.h"
#include "MessageBoard/KTMessageReport.h"
#include "PrivateChat/Common/KTChatMessgeExt.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "UserCenter/KTAlterCoverController.h"
#include "UserCenter/KTMyInfoTableHeaderView.h"
#include "UserCenter/KTMyInforModel.h"
#include "UserCenter/KTUserInfo.h"
#include "kit/core/Value.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ScreenFactory.h"

#include <QJsonArray>

namespace {

double W()
{
    return KTStyle::W();
}

double H()
{
    return KTStyle::H();
}

// The frame is left empty; layoutPrintButtonFrameWithPrintButtonWidth gives both bar buttons their
// place and size.
kit::Button* barButton(const QString& title, const QString& image)
{
    auto* button = new kit::Button(QRectF());
    button->setBackgroundColor(KTStyle::profileBar());
    button->setTitle(title, kit::ControlStateNormal);
    button->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    button->setImage(kit::Image::named(image), kit::ControlStateNormal);
    return button;
}

}  // namespace

kit::View* KTUserInfo::bottomBlacView()
{
    if (!m_bottomBlacView) {
        // Starts at the screen's lower edge, so it is out of sight until
        // layoutBootmBlackViewFrameWithFollowState slides it up.
        m_bottomBlacView = new kit::View(QRectF(0, H(), W(), kBottomBarHeight));
        m_bottomBlacView->setBackgroundColor(KTStyle::profileBar());
        m_bottomBlacView->setObjectName(QStringLiteral("bottomBlacView"));
        m_bottomBlacView->addSubview(privateChatButton());
        m_bottomBlacView->addSubview(followButton());
    }
    return m_bottomBlacView;
}

kit::Button* KTUserInfo::privateChatButton()
{
    if (!m_privateChatButton) {
        m_privateChatButton = barButton(QStringLiteral(" 私聊"), QStringLiteral("UserCenterPrivate"));
        m_privateChatButton->setObjectName(QStringLiteral("privateChatButton"));
        m_privateChatButton->addTarget(this, &KTUserInfo::onclickPrivateChat, kit::ControlEventTouchUpInside);
    }
    return m_privateChatButton;
}

kit::Button* KTUserInfo::followButton()
{
    if (!m_followButton) {
        m_followButton = barButton(QStringLiteral(" 关注"), QStringLiteral("UserCenterFollow"));
        m_followButton->setObjectName(QStringLiteral("followButton"));
        m_followButton->addTarget(this, &KTUserInfo::onclickFollow, kit::ControlEventTouchUpInside);
    }
    return m_followButton;
}

// ---------------------------------------------------------------------------------------
// The bottom bar

void KTUserInfo::layoutBootmBlackViewFrameWithFollowState(const QString& state)
{
    // In these cases the bar stays below the screen and the table keeps its full height.
    if (m_isNotAllowChat || !m_userModel || m_userModel->chat_status == QLatin1String("-1"))
        return;
    const double h = backgroundView()->frame().height();
    QPointer<KTUserInfo> self(this);
    kit::animate(0.2, [self, h] {
        if (!self)
            return;
        // The bar rises into the last kBottomBarHeight points of the background while the table is
        // cut to the screen height less the same amount, so the last rows are not hidden behind
        // it.
        self->bottomBlacView()->setFrame(QRectF(0, h - kBottomBarHeight, W(), kBottomBarHeight));
        self->userInfoTableView()->setFrame(QRectF(0, 0, W(), H() - kBottomBarHeight));
    });
    // "1" and "3" are the states in which moreSheetTitles offers to unfollow, so the chat button
    // takes the whole bar; at "0" and "2" the two buttons share it. On a 320 point screen that is
    // 320 and 0, or 160 and 160. Another state leaves the button frames as they are.
    if (state == QLatin1String("0") || state == QLatin1String("2"))
        layoutPrintButtonFrameWithPrintButtonWidth(W() / 2);
    else if (state == QLatin1String("1") || state == QLatin1String("3"))
        layoutPrintButtonFrameWithPrintButtonWidth(W());
}

// `w` is the chat button's width; the follow button gets what is left, so passing W() hides it by
// shrinking it to nothing.
void KTUserInfo::layoutPrintButtonFrameWithPrintButtonWidth(double w)
{
    QPointer<KTUserInfo> self(this);
    kit::animate(0.2, [self, w] {
        if (!self)
            return;
        self->privateChatButton()->setFrame(QRectF(0, 0, w, kBottomBarHeight));
        self->followButton()->setFrame(QRectF(w, 0, W() - w, self->bottomBlacView()->frame().height()));
    });
}

void KTUserInfo::onclickFollow(kit::Button*)
{
    if (!m_userModel || m_userModel->follow_status == QLatin1String("1"))
        return;
    // The callback runs only when the server accepted the follow, so a refused request leaves the
    // button in the bar.
    QPointer<KTUserInfo> self(this);
    followUser([self](bool) {
        if (self)
            self->layoutPrintButtonFrameWithPrintButtonWidth(W());
    });
}

// ---------------------------------------------------------------------------------------
// The "更多" sheet and the block dialog

QStringList KTUserInfo::moreSheetTitles() const
{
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
    // The sheet handler goes by number: 1 reports, 2 blocks, 3 follows, counted from the end of
    // this list. Both relation entries are shown or neither, since a list without the block entry
    // would move the follow entry to number 2.
    if (!follow.isEmpty() && !block.isEmpty())
        return {follow, block, QStringLiteral("举报")};
    return {QStringLiteral("举报")};
}

void KTUserInfo::KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex)
{
    // One delegate serves both sheets. The cover sheet returns here whatever was pressed, so its
    // numbers are not read as those of the "更多" sheet.
    if (actionSheet && actionSheet->tag() == kChangeCoverSheetTag) {
        if (buttonIndex == 1)
            pushScreen(new KTAlterCoverController);
        return;
    }
    if (!m_userModel)
        return;
    QPointer<KTUserInfo> self(this);
    if (buttonIndex == 3) {
        // The record's status at the time of the tap picks the request, not the title that was
        // shown.
        const QString& f = m_userModel->follow_status;
        if (f == QLatin1String("0") || f == QLatin1String("2"))
            followUser([self](bool) {
                if (self)
                    self->layoutPrintButtonFrameWithPrintButtonWidth(W());
            });
        else if (f == QLatin1String("1") || f == QLatin1String("3"))
            cancelFollowUser([self](bool) {
                if (self)
                    self->layoutPrintButtonFrameWithPrintButtonWidth(W() / 2);
            });
    } else if (buttonIndex == 2) {
        // Blocking is asked about first and goes on in KTAlertView_withButtonIndex, which knows
        // the dialog by its tag; unblocking is sent at once.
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

void KTUserInfo::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    // The tag is read before the dialog is taken down, so that nothing touches it afterwards.
    // Button 0 is the confirming one.
    const int tag = alertView->tag();
    alertView->removeFromSuperview();
    if (tag == kDefriendAlertTag && buttonIndex == 0)
        defriendUser();
}

// ---------------------------------------------------------------------------------------
// Relation requests

void KTUserInfo::relationAnswered(const QJsonValue* reply, std::function<void()> change)
{
    // Shared end of the relation requests. A null reply stands for a failed connection, a reply
    // that is no dictionary is dropped without a word, and code -2 leads to a new login. `change`
    // runs only on success, so the record and the buttons do not get ahead of the server.
    if (!reply) {
        showNetworkToast();
        return;
    }
    const KTReply answer = KTReply::result(*reply);
    if (!answer.isDictionary())
        return;
    if (answer.isSuccess()) {
        change();
        return;
    }
    if (answer.hasCode(-2)) {
        loginAgainAfterNotice(answer.message());
        return;
    }
    // A refusal without a "msg" has nothing to say: no "(null)" box.
    showNotice(answer.messageText());
}

void KTUserInfo::followUser(std::function<void(bool)> completion)
{
    changeFollow(true, std::move(completion));
}

void KTUserInfo::cancelFollowUser(std::function<void(bool)> completion)
{
    changeFollow(false, std::move(completion));
}

// Hands the change to KTFollowHelper and, once it is accepted, stores the status that comes back
// with the answer. `completion` gets true or is not called at all: no record, a refusal, a lost
// connection and a protected peer all leave it out.
void KTUserInfo::changeFollow(bool follow, std::function<void(bool)> completion)
{
    if (!m_userModel)
        return;
    auto stop = KTScreenFeedback::startLoading(
        this, follow ? QStringLiteral("正在关注") : QStringLiteral("取消关注"));
    const KTMyInforModel& r = *m_userModel;
    const KTFollowHelper::ProfilePeer peer{m_uuid,     r.imcloudid,     r.nickname,
                                           r.avatar(), r.follow_status, r.defriend_status};
    const int followType = follow ? KTChatMessgeExt::FollowTypeFollow : KTChatMessgeExt::FollowTypeUnfollow;
    QPointer<KTUserInfo> self(this);
    KTFollowHelper::changeProfileRelation(
        follow, peer, this,
        [self, stop, completion, followType](const QJsonValue* reply, const QString& status) {
            // stop() comes first in the test so that it runs even when the page is gone.
            if (!stop() || !self)
                return;
            self->relationAnswered(reply, [self, status, completion, followType] {
                self->m_userModel->follow_status = status;
                self->m_followType = followType;
                if (completion)
                    completion(true);
            });
        },
        [self] {
            if (self)
                self->showNoticeInFrame(KTFollowHelper::protectedNoticeText());
        });
}

// Blocking and unblocking differ only in the loading text, the call and the value stored on
// success, "1" or "0". The record keeps its old status on a refusal or a lost connection, so the
// sheet goes on offering the same action.
void KTUserInfo::relationRequest(const QString& loadingText, bool defriend)
{
    auto stop = KTScreenFeedback::startLoading(this, loadingText);
    auto success = [this, stop, defriend](const QJsonValue& reply) {
        if (!stop())
            return;
        relationAnswered(&reply, [this, defriend] {
            if (m_userModel)
                m_userModel->defriend_status = defriend ? QStringLiteral("1") : QStringLiteral("0");
        });
    };
    // A lost connection is reported separately here, so relationAnswered meets its null case only
    // on the follow path.
    auto failure = [this, stop](const kit::HttpError&) {
        if (stop())
            showNetworkToast();
    };
    auto& client = KTUserAccountInterface::shareKTAppInterface();
    if (defriend)
        client.defriendGetWithUUID(m_uuid, success, failure, this);
    else
        client.cancelDefriendGetWithUUID(m_uuid, success, failure, this);
}

void KTUserInfo::defriendUser()
{
    relationRequest(QStringLiteral("正在拉黑"), true);
}

void KTUserInfo::cancelDefriendUser()
{
    relationRequest(QStringLiteral("取消拉黑"), false);
}

void KTUserInfo::messageWithDefriendStatus(int status)
{
    Q_UNUSED(status);
}

// ---------------------------------------------------------------------------------------
// Chat, report and photos

void KTUserInfo::onclickPrivateChat(kit::Button*)
{
    if (!m_userModel)
        return;
    // Set before the message extension is built, which carries it to the chat.
    m_followType = KTChatMessgeExt::FollowTypeMessage;
    const KTMyInforModel& r = *m_userModel;
    if (!KTFollowHelper::isUsableChatter(r.imcloudid)) {
        showNoticeInFrame(QStringLiteral("对方账号保护中,无法聊天!"));
        return;
    }
    auto* chat = new ChatViewController(r.imcloudid, false);
    KTChatMessgeExt ext;
    // The extension, the uuid and the title are all in place before the screen is pushed. The
    // record keeps both statuses as text, while the extension is given numbers.
    chat->setMessageExt(ext.messageWithMessageExtNickname(r.nickname, r.avatar(),
                                                          kit::intValue(r.follow_status), m_followType,
                                                          r.uuid, kit::intValue(r.defriend_status)));
    chat->setChatterUUID(r.uuid);
    chat->setTitle(r.nickname);
    pushScreen(chat);
}

void KTUserInfo::reportUser()
{
    kit::ViewController* screen = kit::ScreenFactory::create(QStringLiteral("KTMessageReport"));
    // A null or a different screen from the factory skips these settings, and pushScreen ignores
    // null.
    if (auto* report = qobject_cast<KTMessageReport*>(screen)) {
        report->setReportType(1);
        report->setUserID(m_uuid);
    }
    pushScreen(screen, true);
}

void KTUserInfo::showFullScreenImageView(kit::Button* sender)
{
    if (!m_userModel || m_userModel->avatars().isEmpty() || !sender)
        return;
    kit::ViewController* screen = kit::ScreenFactory::create(QStringLiteral("KTBrowseURLPhotos"));
    if (auto* photos = qobject_cast<KTBrowseURLPhotos*>(screen)) {
        photos->setFromType(1);
        photos->setPhotoImageUrls(QJsonArray::fromStringList(m_userModel->avatars()));
        // myInfoHeaderView tags its photo buttons kIconButtonTag + 0 to 3, so the third one gives
        // index 2.
        photos->setPhotoIndex(sender->tag() - kIconButtonTag);
    }
    pushScreen(screen);
}
