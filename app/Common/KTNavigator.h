#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace kit {
class ViewController;
}

// The one door between features: a screen that opens another feature's screen asks the
// navigator for it by id or record and never names the screen's class. The navigator
// only makes the screen ready; the caller pushes or presents it as it does its own
// screens (tab bar hidden or not, animated or not), so opening stays where it was.
//
// Implemented once, at the app's root beside the screen registry, which alone knows
// every screen type; start-up installs it (KTRegisterScreens). A screen registered by
// name in the screen factory is made through the factory, so a test's stub stands in for
// it; the stub is then handed back as it is. Each call gives nullptr when no navigator
// is installed (logged): the caller then opens nothing.
class KTNavigator {
public:
    // The topic a composer posts to, as a topic's page knows it.
    struct ComposerTopic {
        QString id;
        QString name;
        QString showTemplateURL;
    };
    // What a composer starts with: where it was opened from (0 the board or a user's
    // posts, 1 a topic's page; unset leaves the composer's own default), its topic, and
    // what runs once it has published.
    struct ComposerStart {
        std::optional<int> releaseFrom;
        std::optional<ComposerTopic> topic;
        std::function<void()> published;
    };
    // Whom a conversation is with: the messaging account, the person's uuid, the title
    // (the nickname) and the extension every message of it carries.
    struct ChatPeer {
        QString chatter;
        QString uuid;
        QString title;
        QJsonObject ext;
    };

    virtual ~KTNavigator() = default;

    // The installed navigator, or one that opens nothing.
    static KTNavigator& shared();
    // Not owned; the navigator outlives every screen. nullptr uninstalls.
    static void install(KTNavigator* navigator);

    // A post's page with its comments; `closed` hears whether the post was made a
    // favourite there.
    virtual kit::ViewController* post(const QString& postID,
                                      std::function<void(bool collected)> closed = {}) = 0;
    // A user's posts page.
    virtual kit::ViewController* userPosts(const QString& userID) = 0;
    // A topic's page of posts; `closed` hears whether its follow changed there.
    virtual kit::ViewController* topic(const QString& topicID,
                                       std::function<void(bool changed)> closed = {}) = 0;
    // A person's page; `chatAllowed` false leaves out its "私聊" (opened from that chat).
    virtual kit::ViewController* profile(const QString& uuid, bool chatAllowed = true) = 0;
    // A one-to-one conversation.
    virtual kit::ViewController* chat(const ChatPeer& peer) = 0;
    // The in-app web page. `handOn` false hides the share button: for an address that
    // carries the token.
    virtual kit::ViewController* webPage(const QUrl& url, bool handOn = true) = 0;
    // The package shop; `comeFrom` "AlertView" when it is presented over the tabs.
    virtual kit::ViewController* shop(const QString& comeFrom = {}) = 0;
    // The full-screen photos viewer at photo `index`; `fromType` 1 for a profile's photos.
    virtual kit::ViewController* photos(const QJsonArray& urls, int index, unsigned fromType = 0) = 0;
    // The report form for a post or a comment (`kind` "post" or "comment").
    virtual kit::ViewController* reportRecord(const QString& kind, const QString& recordID) = 0;
    // The report form for a user.
    virtual kit::ViewController* reportUser(const QString& uuid) = 0;
    // The composer of a post.
    virtual kit::ViewController* composer(const ComposerStart& start) = 0;
    // The help list of the user centre.
    virtual kit::ViewController* help() = 0;
};
