#include "Common/KTNavigator.h"

#include "kit/core/Log.h"

namespace {

// Before start-up installs the app's navigator nothing can be opened: each call says so.
class KTNoNavigator final : public KTNavigator {
    // Logs what was asked for and returns null. The overrides below ignore their arguments, so
    // callbacks such as `closed` never run. A new pure virtual in KTNavigator needs an override
    // here too, or shared() no longer compiles.
    static kit::ViewController* none(const char* what)
    {
        KT_WARN(QStringLiteral("no navigator installed; %1 not opened").arg(QLatin1String(what)));
        return nullptr;
    }

public:
    kit::ViewController* post(const QString&, std::function<void(bool)>) override { return none("post"); }
    kit::ViewController* userPosts(const QString&) override { return none("user posts"); }
    kit::ViewController* topic(const QString&, std::function<void(bool)>) override { return none("topic"); }
    kit::ViewController* profile(const QString&, bool) override { return none("profile"); }
    kit::ViewController* chat(const ChatPeer&) override { return none("chat"); }
    kit::ViewController* webPage(const QUrl&, bool) override { return none("web page"); }
    kit::ViewController* shop(const QString&) override { return none("shop"); }
    kit::ViewController* photos(const QJsonArray&, int, unsigned) override { return none("photos"); }
    kit::ViewController* reportRecord(const QString&, const QString&) override { return none("report"); }
    kit::ViewController* reportUser(const QString&) override { return none("report"); }
    kit::ViewController* composer(const ComposerStart&) override { return none("composer"); }
    kit::ViewController* help() override { return none("help"); }
};

// Returns a reference to the pointer, so install() can assign through it. As a local static it is
// ready even if another file's static set-up calls in early.
KTNavigator*& installed()
{
    static KTNavigator* navigator = nullptr;
    return navigator;
}

}  // namespace

KTNavigator& KTNavigator::shared()
{
    static KTNoNavigator none;
    // Read at each call, so a later install() takes effect at once; a reference a caller has kept
    // still points to the earlier navigator.
    KTNavigator* navigator = installed();
    return navigator ? *navigator : none;
}

void KTNavigator::install(KTNavigator* navigator)
{
    installed() = navigator;
}
