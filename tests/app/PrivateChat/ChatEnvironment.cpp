/*
 * Gives a chat test a clean start and a clean end, and lets it drive the queued work in between.
 * Construction and destruction go through one shared reset of the process-wide singletons. The two
 * settle calls step the virtual clock and the Qt event loop in turn, since an answer may wait on
 * either.
 */
#include "ChatEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "kit/messaging/Messaging.h"
#include "kit/objectstore/ObjectStore.h"
#include "support/TestWaits.h"

#include <QElapsedTimer>
#include <QTest>

namespace kt::test {

namespace {

void freshStores()
{
    KTAccessNetInfo::resetShared();
    kit::Messaging::sharedInstance().reset();
    auto& store = kit::ObjectStore::shared();
    store.reset();
    store.enableLocalDatastore();
    store.setApplicationId(QStringLiteral("app-id"), QStringLiteral("client-key"));
    kit::ACL publicRead;
    publicRead.setPublicReadAccess(true);
    store.setDefaultACL(publicRead, true);
}

}  // namespace

ChatEnvironment::ChatEnvironment()
{
    freshStores();
    bool loaded = false;
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    QTRY_VERIFY(loaded);
}

ChatEnvironment::~ChatEnvironment()
{
    // The helper leaves the store configured, so one more reset has to follow it.
    freshStores();
    kit::ObjectStore::shared().reset();
}

kit::InProcessChatManager& ChatEnvironment::chat()
{
    return *static_cast<kit::InProcessChatManager*>(kit::Messaging::sharedInstance().chatManager());
}

void ChatEnvironment::settle()
{
    clock.advance(0);
    QTest::qWait(0);
    clock.advance(0);
}

bool ChatEnvironment::settleUntil(const std::function<bool()>& done)
{
    // Loopback transfers take real time; a busy machine may need many seconds.
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < kt::test::kWaitMs) {
        clock.advance(0);
        QTest::qWait(10);
    }
    // Asks again, so a condition met in the last pass still counts.
    return done();
}

}  // namespace kt::test
