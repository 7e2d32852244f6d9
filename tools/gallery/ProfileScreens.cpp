// The personal page from the account stand-in: the own page, another user's page with the
// location box and the bar in halves, scrolled (bar tinted, title shown) and pulled down
// (cover stretched), the official account's and a chat-only account's pages, the "更多"
// sheet and the block dialog; the interests view in choose mode; the change-cover screen.
#include "Pages.h"
#include "ProfileStage.h"

#include "Common/KTAccessNetInfo.h"
#include "Profile/KTAlterCoverController.h"
#include "Profile/KTMyInfoInterestsView.h"
#include "Profile/KTUserInfo.h"
#include "kit/core/Clock.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Color.h"
#include "kit/ui/TableView.h"

namespace gallery {

namespace {

namespace fx = kt::test::fixtures;

// Cover and Interests have screens of their own. The other eight show KTUserInfo, told apart by
// the account, the scroll offset or the action started on the page.
enum class ProfileShot {
    Own,
    Other,
    Scrolled,
    Pulled,
    Official,
    ChatOnly,
    Sheet,
    BlockDialog,
    Interests,
    Cover
};

QImage profileScreen(kit::VirtualClock& clock, ProfileShot shot)
{
    // Messaging is shared by the process, so it is reset here and again at the end: no state comes
    // in from an earlier page and none is left for the next.
    kit::Messaging::sharedInstance().reset();
    QImage image;
    {
        // The stage lives in an inner block so that its window and servers are gone before
        // messaging is reset for the second time.
        ProfileStage stage(clock);
        if (!stage.ready())
            return {};
        KTAccessNetInfo::shareKTAccessNetInfo().setSex(QStringLiteral("1"));
        // This is registered after the stage has installed its fixtures. The reply is built here
        // because it needs the media base, which the stage's constructor fills in.
        stage.account.on(QStringLiteral("/app/wifi/user/getuserinfo"),
                         kt::test::Reply::json(fx::ownProfileReply(stage.data->mediaBase)));
        if (shot == ProfileShot::Cover) {
            stage.push(new KTAlterCoverController);
            settle(clock, 4);
        } else if (shot == ProfileShot::Interests) {
            // The interests as the profile editor shows them, on its white page.
            auto* screen = new kit::ViewController;
            stage.push(screen);
            screen->view()->setBackgroundColor(kit::Color::whiteColor());
            auto* view = new KTMyInfoInterestsView(QRectF(), 1);
            // Four of these five, 旅行, 摄影, 美食 and 电影, are also among the twelve offered below,
            // while 爬山 is not. The picture thus covers chosen interests both inside and outside
            // the offered batch.
            view->setMyInterestsArray({QStringLiteral("旅行"), QStringLiteral("摄影"), QStringLiteral("美食"),
                                       QStringLiteral("电影"), QStringLiteral("爬山")});
            view->setInterestsArray({QStringLiteral("旅行"), QStringLiteral("音乐"), QStringLiteral("篮球"),
                                     QStringLiteral("足球"), QStringLiteral("电影"), QStringLiteral("读书"),
                                     QStringLiteral("游戏"), QStringLiteral("动漫"), QStringLiteral("健身"),
                                     QStringLiteral("宠物"), QStringLiteral("美食"), QStringLiteral("摄影")});
            screen->view()->addSubview(view);
            settle(clock, 4);
        } else {
            // This default stays for Sheet and BlockDialog, which no branch below names.
            QString uuid = QStringLiteral("p_mutual");
            if (shot == ProfileShot::Own)
                uuid = QStringLiteral("me");
            else if (shot == ProfileShot::Other || shot == ProfileShot::Scrolled ||
                     shot == ProfileShot::Pulled)
                uuid = QStringLiteral("p_fan");
            else if (shot == ProfileShot::Official)
                uuid = QString::fromLatin1(fx::kProfileOfficial);
            else if (shot == ProfileShot::ChatOnly)
                uuid = QString::fromLatin1(fx::kProfileChatOnly);
            auto* page = new KTUserInfo;
            page->setUUID(uuid);
            stage.push(page);
            // The first wait ends as soon as the page has its user model. The second has a
            // condition that is never true, so it takes its full 1500 ms, which gives the pictures
            // a fixed time to arrive.
            stage.waitUntil([&] { return page->userModel() != nullptr; });
            // The photos come over loopback too.
            stage.waitUntil([] { return false; }, 1500);
            kit::TableView* table = page->userInfoTableView();
            // A positive offset moves the content up by 260. The negative one goes 110 past the
            // top, the position a finger pulling the page down would reach.
            if (shot == ProfileShot::Scrolled)
                table->setContentOffset(QPointF(0, 260));
            else if (shot == ProfileShot::Pulled)
                table->setContentOffset(QPointF(0, -110));
            // The page's handler is called by hand once the offset is set, so the bar and the
            // cover are drawn for the new position.
            if (shot == ProfileShot::Scrolled || shot == ProfileShot::Pulled)
                page->scrollViewDidScroll(table);
            // The sheet is opened through the page's own method. The block dialog is reached by
            // giving the sheet's handler button index 2 directly, with no sheet on screen.
            if (shot == ProfileShot::Sheet)
                page->editMyInfo();
            else if (shot == ProfileShot::BlockDialog)
                page->actions()->KTActionSheet_clickedButtonAtIndex(nullptr, 2);
            settle(clock, 8);
        }
        // The window belongs to the stage, so it is drawn before the block ends; the image is a
        // value and outlives it.
        image = renderWindow(stage.window());
    }
    kit::Messaging::sharedInstance().reset();
    return image;
}

const PageRegistrar profileScreens([] {
    auto page = [](const char* name, ProfileShot shot) {
        return Page{QString::fromLatin1(name),
                    [shot](kit::VirtualClock& clock) { return profileScreen(clock, shot); }};
    };
    return QList<Page>{
        page("profile-own", ProfileShot::Own),
        page("profile-another-user", ProfileShot::Other),
        page("profile-scrolled", ProfileShot::Scrolled),
        page("profile-pulled-down", ProfileShot::Pulled),
        page("profile-official-account", ProfileShot::Official),
        page("profile-chat-only-account", ProfileShot::ChatOnly),
        page("profile-more-sheet", ProfileShot::Sheet),
        page("profile-block-dialog", ProfileShot::BlockDialog),
        page("profile-interests-choose-mode", ProfileShot::Interests),
        page("profile-change-cover", ProfileShot::Cover),
    };
});

}  // namespace

}  // namespace gallery
