/*
 * Makes the app's screens, by name through the screen factory and by purpose through a navigator.
 * KTRegisterScreens gives the factory a maker for each name that is still free, then installs the
 * navigator. Apart from chat(), the navigator's methods get their screen from make(), which
 * prefers a registered maker, and set it up only if it has the expected type. They hand the screen
 * back without showing it, so presenting it is left to the caller.
 */
#include "KTScreens.h"

#include "Common/KTNavigator.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "KTTabBarController.h"
#include "MessageBoard/KTBrowseURLPhotos.h"
#include "MessageBoard/KTMessageBoard.h"
#include "MessageBoard/KTMessageReport.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "PrivateChat/SubClass/ChatListViewController.h"
#include "PrivateChat/SubClass/ChatView/ChatViewController.h"
#include "PrivateChat/SubClass/ContactsViewController.h"
#include "PrivateChat/SubClass/KTDefriendListController.h"
#include "PrivateChat/SubClass/KTIMViewController.h"
#include "Profile/KTBirthday.h"
#include "Profile/KTEditMyInfoViewController.h"
#include "Profile/KTHometown.h"
#include "Profile/KTLocation.h"
#include "Profile/KTNickname.h"
#include "Profile/KTQQNumber.h"
#include "Profile/KTSex.h"
#include "Profile/KTSign.h"
#include "Profile/KTUserInfo.h"
#include "Shop/KTGetPackage.h"
#include "Shop/KTMyIndent.h"
#include "Shop/KTPayForOrder.h"
#include "UserCenter/KTAPPRecomend/KTAppRecommendController.h"
#include "UserCenter/KTAboutWe.h"
#include "UserCenter/KTAdviceFeedback.h"
#include "UserCenter/KTDraftViewController.h"
#include "UserCenter/KTMyCollection.h"
#include "UserCenter/KTSettingViewController.h"
#include "UserCenter/KTUserCenter.h"
#include "UserCenter/KTUserCenterHelp.h"
#include "UserLogin/KTUserLogin.h"
#include "UserTopic/KTMyTopicViewController.h"
#include "UserTopic/KTTopicDetail.h"
#include "UserTopic/KTUserTopic.h"
#include "kit/ui/ScreenFactory.h"

namespace {

// A screen of class T: through the screen factory when its name is registered there (a
// test's stub then stands in and is handed back unconfigured), else made here.
template <class T>
T* make(const QString& name, kit::ViewController*& made)
{
    // `made` takes the screen whatever its type, while the returned pointer is null when the type
    // does not match. With a plain stub registered as KTUserInfo, profile() skips its setters and
    // still returns the stub. Callers must therefore return `made`, not the typed pointer.
    made = kit::ScreenFactory::isRegistered(name) ? kit::ScreenFactory::create(name) : new T;
    return qobject_cast<T*>(made);
}

// Keeps no fields, so a single instance can serve all callers and nothing carries over from one
// screen to the next.
class KTAppNavigator final : public KTNavigator {
public:
    kit::ViewController* post(const QString& postID, std::function<void(bool)> closed) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* page = make<KTUserComment>(QStringLiteral("KTUserComment"), screen)) {
            page->setPostID(postID);
            // An empty callback is not passed on, so the page keeps whatever dismiss block it
            // starts with.
            if (closed)
                page->setDismissBlock(std::move(closed));
        }
        return screen;
    }

    kit::ViewController* userPosts(const QString& userID) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* page = make<KTUserReleaseMessage>(QStringLiteral("KTUserReleaseMessage"), screen))
            page->setUserReleaseID(userID);
        return screen;
    }

    kit::ViewController* topic(const QString& topicID, std::function<void(bool)> closed) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* page = make<KTTopicDetail>(QStringLiteral("KTTopicDetail"), screen)) {
            page->setTopicId(topicID);
            if (closed)
                page->setDismissBlock(std::move(closed));
        }
        return screen;
    }

    kit::ViewController* profile(const QString& uuid, bool chatAllowed) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* page = make<KTUserInfo>(QStringLiteral("KTUserInfo"), screen)) {
            page->setUUID(uuid);
            // Only a refusal is written; when chat is allowed the page's own default stands.
            if (!chatAllowed)
                page->setIsNotAllowChat(true);
        }
        return screen;
    }

    kit::ViewController* chat(const ChatPeer& peer) override
    {
        // Built here rather than through make(), because the constructor needs the chatter and the
        // factory's makers take no arguments. A maker registered for this class name has no effect
        // on chat().
        auto* chat = new ChatViewController(peer.chatter, false);
        chat->setMessageExt(peer.ext);
        chat->setChatterUUID(peer.uuid);
        chat->setTitle(peer.title);
        return chat;
    }

    kit::ViewController* webPage(const QUrl& url, bool handOn) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* page = make<KTWebViewController>(QStringLiteral("KTWebViewController"), screen)) {
            // As with profile(), only the departure from the default is written: with `handOn`
            // true the page's button setting is left alone.
            if (!handOn)
                page->setShowActionButton(false);
            page->setUrl(url);
        }
        return screen;
    }

    kit::ViewController* shop(const QString& comeFrom) override
    {
        kit::ViewController* screen = nullptr;
        // The page is made in the initialiser, so it is built and returned even when `comeFrom` is
        // empty. Only the setter depends on the text.
        if (auto* page = make<KTGetPackage>(QStringLiteral("KTGetPackage"), screen);
            page && !comeFrom.isEmpty())
            page->setComeFrom(comeFrom);
        return screen;
    }

    kit::ViewController* photos(const QJsonArray& urls, int index, unsigned fromType) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* viewer = make<KTBrowseURLPhotos>(QStringLiteral("KTBrowseURLPhotos"), screen)) {
            // Read as the photos are given: the type comes first.
            viewer->setFromType(fromType);
            viewer->setPhotoImageUrls(urls);
            viewer->setPhotoIndex(index);
        }
        return screen;
    }

    // Shares its screen class with reportUser(). Here a kind and a record ID describe what is
    // reported, and the report type is left as the screen has it.
    kit::ViewController* reportRecord(const QString& kind, const QString& recordID) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* report = make<KTMessageReport>(QStringLiteral("KTMessageReport"), screen)) {
            report->setReportMessageType(kind);
            report->setReportID(recordID);
        }
        return screen;
    }

    kit::ViewController* reportUser(const QString& uuid) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* report = make<KTMessageReport>(QStringLiteral("KTMessageReport"), screen)) {
            // The user's form first: it lays out the blocking rows.
            report->setReportType(1);
            report->setUserID(uuid);
        }
        return screen;
    }

    kit::ViewController* composer(const ComposerStart& start) override
    {
        kit::ViewController* screen = nullptr;
        if (auto* composer = make<KTReleaseMessage>(QStringLiteral("KTReleaseMessage"), screen)) {
            // Each test asks whether a part was given, not what it holds, so a topic with an empty
            // name still reaches the composer. Parts left out keep the composer's own defaults.
            if (start.releaseFrom)
                composer->setReleaseFrom(*start.releaseFrom);
            if (start.topic) {
                composer->setTopicId(start.topic->id);
                composer->setTopicName(start.topic->name);
                composer->setShowTemplateURL(start.topic->showTemplateURL);
            }
            // Copied rather than moved, since `start` is const and stays the caller's.
            if (start.published)
                composer->setDismissBlock(start.published);
        }
        return screen;
    }

    kit::ViewController* help() override
    {
        kit::ViewController* screen = nullptr;
        // The typed pointer is dropped because there is nothing to set; `screen` is filled through
        // the reference parameter.
        make<KTUserCenterHelp>(QStringLiteral("KTUserCenterHelp"), screen);
        return screen;
    }
};

}  // namespace

void KTInstallNavigator()
{
    // A static, because install() gets its address and the navigator must outlive this call.
    // Calling again installs the same object.
    static KTAppNavigator navigator;
    KTNavigator::install(&navigator);
}

void KTRegisterScreens()
{
    // A feature built later registers its own screen under the same name, replacing these.
    auto keep = [](const QString& name, kit::ScreenFactory::Maker maker) {
        // A name registered beforehand wins. With a stub already under KTUserInfo, that entry
        // below does nothing while the others register as usual, and a second run of the whole
        // list replaces no maker.
        if (!kit::ScreenFactory::isRegistered(name))
            kit::ScreenFactory::registerClass(name, std::move(maker));
    };
    // The constructors sit inside lambdas, so a screen is built when its maker is called. The
    // names must match the strings given to make() and to the factory elsewhere, letter for
    // letter, because a mismatch is not caught at compile time.
    keep("KTUserLogin", [] { return new KTUserLogin; });
    keep("KTTabBarController", [] { return new KTTabBarController; });
    keep("KTMessageBoard", [] { return new KTMessageBoard; });
    keep("KTUserTopic", [] { return new KTUserTopic; });
    keep("KTIMViewController", [] { return new KTIMViewController; });
    keep("ChatListViewController", [] { return new ChatListViewController; });
    keep("ContactsViewController", [] { return new ContactsViewController; });
    keep("KTUserCenter", [] { return new KTUserCenter; });
    keep("KTGetPackage", [] { return new KTGetPackage; });
    keep("KTPayForOrder", [] { return new KTPayForOrder; });
    keep("KTMyIndent", [] { return new KTMyIndent; });
    keep("KTWebViewController", [] { return new KTWebViewController; });
    keep("KTDefriendListController", [] { return new KTDefriendListController; });
    // Once this is registered, make() takes the factory's path for the same name. Its own `new T`
    // serves code that called KTInstallNavigator alone.
    keep("KTUserInfo", [] { return new KTUserInfo; });
    keep("KTSettingViewController", [] { return new KTSettingViewController; });
    keep("KTUserCenterHelp", [] { return new KTUserCenterHelp; });
    keep("KTAdviceFeedback", [] { return new KTAdviceFeedback; });
    keep("KTAboutWe", [] { return new KTAboutWe; });
    keep("KTMyCollection", [] { return new KTMyCollection; });
    keep("KTMyTopicViewController", [] { return new KTMyTopicViewController; });
    // Opened by no screen of the app: there for a caller that pushes them.
    keep("KTAppRecommendController", [] { return new KTAppRecommendController; });
    keep("KTDraftViewController", [] { return new KTDraftViewController; });
    keep("KTUserReleaseMessage", [] { return new KTUserReleaseMessage; });
    keep("KTEditMyInfoViewController", [] { return new KTEditMyInfoViewController; });
    keep("KTMessageReport", [] { return new KTMessageReport; });
    keep("KTBrowseURLPhotos", [] { return new KTBrowseURLPhotos; });
    // The profile editor's field editors.
    keep("KTNickname", [] { return new KTNickname; });
    keep("KTSex", [] { return new KTSex; });
    keep("KTBirthday", [] { return new KTBirthday; });
    keep("KTSign", [] { return new KTSign; });
    keep("KTQQNumber", [] { return new KTQQNumber; });
    keep("KTHometown", [] { return new KTHometown; });
    keep("KTLocation", [] { return new KTLocation; });
    // Opened by name from data (the official messages, the drafts box).
    keep("KTReleaseMessage", [] { return new KTReleaseMessage; });
    keep("KTUserComment", [] { return new KTUserComment; });
    keep("KTTopicDetail", [] { return new KTTopicDetail; });
    // The navigator looks names up at each call, so it also picks up makers registered after this
    // point.
    KTInstallNavigator();
}
