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

enum class Shot { Own, Other, Scrolled, Pulled, Official, ChatOnly, Sheet, BlockDialog, Interests, Cover };

QImage profileScreen(kit::VirtualClock& clock, Shot shot)
{
    kit::Messaging::sharedInstance().reset();
    QImage image;
    {
        ProfileStage stage(clock);
        if (!stage.ready())
            return {};
        KTAccessNetInfo::shareKTAccessNetInfo().setSex(QStringLiteral("1"));
        stage.account.on(QStringLiteral("/app/wifi/user/getuserinfo"),
                         kt::test::Reply::json(fx::ownProfileReply(stage.data->mediaBase)));
        if (shot == Shot::Cover) {
            stage.push(new KTAlterCoverController);
            settle(clock, 4);
        } else if (shot == Shot::Interests) {
            // The interests as the profile editor shows them, on its white page.
            auto* screen = new kit::ViewController;
            stage.push(screen);
            screen->view()->setBackgroundColor(kit::Color::whiteColor());
            auto* view = new KTMyInfoInterestsView(QRectF(), 1);
            view->setMyInterestsArray({QStringLiteral("旅行"), QStringLiteral("摄影"), QStringLiteral("美食"),
                                       QStringLiteral("电影"), QStringLiteral("爬山")});
            view->setInterestsArray({QStringLiteral("旅行"), QStringLiteral("音乐"), QStringLiteral("篮球"),
                                     QStringLiteral("足球"), QStringLiteral("电影"), QStringLiteral("读书"),
                                     QStringLiteral("游戏"), QStringLiteral("动漫"), QStringLiteral("健身"),
                                     QStringLiteral("宠物"), QStringLiteral("美食"), QStringLiteral("摄影")});
            screen->view()->addSubview(view);
            settle(clock, 4);
        } else {
            QString uuid = QStringLiteral("p_mutual");
            if (shot == Shot::Own)
                uuid = QStringLiteral("me");
            else if (shot == Shot::Other || shot == Shot::Scrolled || shot == Shot::Pulled)
                uuid = QStringLiteral("p_fan");
            else if (shot == Shot::Official)
                uuid = QString::fromLatin1(fx::kProfileOfficial);
            else if (shot == Shot::ChatOnly)
                uuid = QString::fromLatin1(fx::kProfileChatOnly);
            auto* page = new KTUserInfo;
            page->setUUID(uuid);
            stage.push(page);
            stage.waitUntil([&] { return page->userModel() != nullptr; });
            // The photos come over loopback too.
            stage.waitUntil([] { return false; }, 1500);
            kit::TableView* table = page->userInfoTableView();
            if (shot == Shot::Scrolled)
                table->setContentOffset(QPointF(0, 260));
            else if (shot == Shot::Pulled)
                table->setContentOffset(QPointF(0, -110));
            if (shot == Shot::Scrolled || shot == Shot::Pulled)
                page->scrollViewDidScroll(table);
            if (shot == Shot::Sheet)
                page->editMyInfo();
            else if (shot == Shot::BlockDialog)
                page->actions()->KTActionSheet_clickedButtonAtIndex(nullptr, 2);
            settle(clock, 8);
        }
        image = renderWindow(stage.window());
    }
    kit::Messaging::sharedInstance().reset();
    return image;
}

const PageRegistrar registrar([] {
    auto page = [](const char* name, Shot shot) {
        return Page{QString::fromLatin1(name),
                    [shot](kit::VirtualClock& clock) { return profileScreen(clock, shot); }};
    };
    return QList<Page>{
        page("profile-own", Shot::Own),
        page("profile-another-user", Shot::Other),
        page("profile-scrolled", Shot::Scrolled),
        page("profile-pulled-down", Shot::Pulled),
        page("profile-official-account", Shot::Official),
        page("profile-chat-only-account", Shot::ChatOnly),
        page("profile-more-sheet", Shot::Sheet),
        page("profile-block-dialog", Shot::BlockDialog),
        page("profile-interests-choose-mode", Shot::Interests),
        page("profile-change-cover", Shot::Cover),
    };
});

}  // namespace

}  // namespace gallery
