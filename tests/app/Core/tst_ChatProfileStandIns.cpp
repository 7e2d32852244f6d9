/*
 * Takes one user profile from the object store through the profile cache to the label and image
 * view that show it. A saved "hxuser" record is loaded by UserProfileManager, and the two view
 * helpers then look names up there. The store, the manager and the user defaults are shared
 * objects, so the setup resets the store and clears the profiles before the test body runs.
 */
#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/UIImageView+HeadImage.h"
#include "PrivateChat/UILabel+Prase.h"
#include "PrivateChat/UserProfileManager.h"
#include "ScreenEnvironment.h"
#include "kit/core/UserDefaults.h"
#include "kit/objectstore/ACL.h"
#include "kit/objectstore/ObjectStore.h"
#include "kit/objectstore/StoreObject.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace kt::test;

class TestChatProfileStandIns : public QObject {
    Q_OBJECT
    std::unique_ptr<ScreenEnvironment> env;

private slots:
    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        auto& store = kit::ObjectStore::shared();
        store.reset();
        store.setApplicationId("app-id", "client-key");
        kit::ACL publicRead;
        publicRead.setPublicReadAccess(true);
        store.setDefaultACL(publicRead, true);
        // The manager outlives a single test, so profiles left from an earlier one are dropped
        // here.
        UserProfileManager::sharedInstance().clearProfileStore();
    }
    void cleanup()
    {
        // Cleared while the environment still exists, since the next line destroys it.
        UserProfileManager::sharedInstance().clearProfileStore();
        env.reset();
    }

    // The cache starts for the session's messaging id, shows cached names and
    // pictures, and forgets everything when cleared.
    void profilesByUsername()
    {
        auto bob = kit::StoreObject::objectWithClassName("hxuser");
        bob->setObject("kt_bob", "username");
        bob->setObject("小鲍", "nickname");
        bob->setObject("http://127.0.0.1:1/bob.png", "imageUrl");
        bool saved = false;
        bob->saveInBackground([&saved](bool ok, const auto&) { saved = ok; });
        // Saving finishes asynchronously; the loop gives it up to 50 turns, so a save that never
        // completes fails the test instead of hanging it.
        for (int i = 0; i < 50 && !saved; ++i)
            env->settle();
        QVERIFY(saved);

        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid("kt_alice");
        // The key is "hxuser" followed by the messaging id. Both values must be in place before
        // initProfileStore(), which takes the username and object id from them.
        kit::UserDefaults::standard().set(QStringLiteral("obj-1"), "hxuserkt_alice");
        auto& profiles = UserProfileManager::sharedInstance();
        profiles.initProfileStore();
        QCOMPARE(profiles.username(), QStringLiteral("kt_alice"));
        QCOMPARE(profiles.objectId(), QStringLiteral("obj-1"));
        // The profiles also arrive asynchronously, so the lookup is repeated until bob is in the
        // cache.
        for (int i = 0; i < 50 && !profiles.getUserProfileByUsername("kt_bob"); ++i)
            env->settle();
        QVERIFY(profiles.getUserProfileByUsername("kt_bob"));

        kit::Label label;
        UILabelPrase::setTextWithUsername(&label, "kt_bob");
        QCOMPARE(label.text(), QStringLiteral("小鲍"));
        // A name without a cached profile is shown as it stands.
        UILabelPrase::setTextWithUsername(&label, "kt_carol");
        QCOMPARE(label.text(), QStringLiteral("kt_carol"));

        // With no profile and a null placeholder, the view still gets a picture, recognised here
        // by the size of "SystemMessage".
        kit::ImageView unknown;
        UIImageViewHeadImage::imageWithUsername(&unknown, "kt_carol", kit::Image());
        QVERIFY(!unknown.image().isNull());
        QCOMPARE(unknown.image().size(), kit::Image::named("SystemMessage").size());

        profiles.clearProfileStore();
        QVERIFY(profiles.username().isEmpty());
        QVERIFY(profiles.objectId().isEmpty());
        QVERIFY(!profiles.getUserProfileByUsername("kt_bob"));
        // Clearing reaches the persisted object id too, not just the values in memory.
        QVERIFY(kit::UserDefaults::standard().object("hxuserkt_alice").isUndefined());
    }
};

KT_TEST(TestChatProfileStandIns)
#include "tst_ChatProfileStandIns.moc"
