/*
 * Tests the user profile cache and the image helpers behind its avatars. Profiles come from store
 * objects of class "hxuser", either pinned locally under the user's name or fetched from the
 * store; the shared UserProfileManager keeps them in memory by username, and labels and avatar
 * views look them up by that name. Store calls answer through completions, so the tests run the
 * environment until a captured variable has been set. The manager outlives a single test, which is
 * why its profile store is cleared both before and after each one.
 */
#include "ChatEnvironment.h"
#include "Common/KTAccessNetInfo.h"
#include "PrivateChat/Common/CateGory/UIImage+UIImageExt.h"
#include "PrivateChat/Common/CateGory/UIImageView+HeadImage.h"
#include "PrivateChat/Common/CateGory/UILabel+Prase.h"
#include "PrivateChat/Common/EMRemarkImageView.h"
#include "PrivateChat/CoreData/KTUserProfileManager.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "kit/core/Log.h"
#include "kit/core/UserDefaults.h"
#include "kit/objectstore/ObjectStore.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "support/TestRegistry.h"

#include <QPainter>
#include <QTest>

using namespace kt::test;

namespace {

// A picture of three bands (red, green, red) along its longer side.
kit::Image banded(int width, int height)
{
    // The green band covers the middle half of the longer side: for 240 by 480 it runs from y =
    // 120 to y = 360, just the part that a centred square crop keeps. A square takes the second
    // branch, so 40 by 40 is green from x = 10 to x = 30.
    QImage pixels(width, height, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    QPainter painter(&pixels);
    if (height > width)
        painter.fillRect(0, height / 4, width, height / 2, Qt::green);
    else
        painter.fillRect(width / 4, 0, width / 2, height, Qt::green);
    return kit::Image(pixels);
}

// A null text leaves its field unset, while an empty one is stored as an empty string. The tests
// need both: QString() gives an object without a username, "" one with a blank username.
kit::StoreObjectPtr hxuser(const QString& username, const QString& nickname = QString())
{
    auto object = kit::StoreObject::objectWithClassName("hxuser");
    if (!username.isNull())
        object->setObject(username, "username");
    if (!nickname.isNull())
        object->setObject(nickname, "nickname");
    return object;
}

struct Buddy {
    QString name;
    QString imCloudID() const { return name; }
};

}  // namespace

class TestUserProfileManager : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatEnvironment> env;

    UserProfileManager& profiles() { return UserProfileManager::sharedInstance(); }

    bool saved(const kit::StoreObjectPtr& object)
    {
        // Unset means not answered yet, so a refusal can be told from a pending save while
        // waiting. The result is false for a timeout as well as for a refused save.
        std::optional<bool> ok;
        object->saveInBackground([&ok](bool succeeded, const auto&) { ok = succeeded; });
        return env->settleUntil([&] { return ok.has_value(); }) && *ok;
    }
    void pin(const kit::StoreObjectPtr& object, const QString& name)
    {
        bool done = false;
        object->pinInBackgroundWithName(name, [&done](bool, const auto&) { done = true; });
        QVERIFY(env->settleUntil([&] { return done; }));
    }

private slots:
    void init()
    {
        env = std::make_unique<ChatEnvironment>();
        profiles().clearProfileStore();
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid("kt_alice");
    }
    void cleanup()
    {
        profiles().clearProfileStore();
        env.reset();
    }

    // Log-in loads the profiles pinned under the user's name (those without a name left
    // out); names and avatars show through the categories; log-out forgets it all.
    void loginThenLogout()
    {
        // The key is "hxuser" followed by the username; initProfileStore() takes the user's object
        // id from it, as the check for obj-1 shows.
        kit::UserDefaults::standard().set(QStringLiteral("obj-1"), "hxuserkt_alice");
        auto bob = hxuser("kt_bob", QStringLiteral("小鲍"));
        bob->setObject(kit::StoreFile::fileWithName("image.png", banded(40, 40).pngData()).value(), "avatar");
        bob->setObject("7001", "uuid");
        bob->setObject("1", "followstatus");
        pin(bob, "kt_alice");
        // Of these four, carol alone is loaded: an empty nickname is accepted, a missing or empty
        // username is not, and dave is pinned under another user's name.
        pin(hxuser("kt_carol", ""), "kt_alice");
        pin(hxuser(QString(), "nameless"), "kt_alice");
        pin(hxuser("", "empty name"), "kt_alice");
        pin(hxuser("kt_dave", "someone else's"), "kt_erin");

        profiles().initProfileStore();
        QCOMPARE(profiles().curusername(), QStringLiteral("kt_alice"));
        QCOMPARE(profiles().objectId(), QStringLiteral("obj-1"));
        // The pins are loaded in the background, so the map fills after initProfileStore() has
        // returned. The extra settle() lets a wrongly loaded profile turn up before the keys are
        // compared.
        QVERIFY(env->settleUntil([&] { return !profiles().usersDict().isEmpty(); }));
        env->settle();
        QCOMPARE(QSet<QString>(profiles().usersDict().keyBegin(), profiles().usersDict().keyEnd()),
                 (QSet<QString>{"kt_bob", "kt_carol"}));
        const auto entity = profiles().getUserProfileByUsername("kt_bob");
        QCOMPARE(entity->nickname, QStringLiteral("小鲍"));
        QCOMPARE(entity->uuid, QStringLiteral("7001"));
        QCOMPARE(entity->followStatus, QStringLiteral("1"));
        QVERIFY(entity->objectId.isEmpty());
        QVERIFY(entity->imageUrl.startsWith("http://127.0.0.1:"));
        QVERIFY(profiles().getUserProfileByUsername("kt_carol")->imageUrl.isNull());
        // An empty nickname and an unknown user both fall back to the username, so a caller has a
        // text to show in either case.
        QCOMPARE(profiles().getNickNameWithUsername("kt_carol"), QStringLiteral("kt_carol"));
        QCOMPARE(profiles().getNickNameWithUsername("kt_zed"), QStringLiteral("kt_zed"));

        kit::Label label;
        UILabelPrase::setTextWithUsername(&label, "kt_bob");
        QCOMPARE(label.text(), QStringLiteral("小鲍"));
        UILabelPrase::setTextWithUsername(&label, "kt_carol");
        QCOMPARE(label.text(), QStringLiteral("kt_carol"));

        // The avatar file comes from the store's own address through the image cache.
        kit::ImageView avatar;
        UIImageViewHeadImage::imageWithUsername(&avatar, "kt_bob", kit::Image());
        // The centre of the 40 by 40 picture lies in its green band, so green there shows that the
        // file was fetched and decoded and has replaced the empty placeholder.
        QVERIFY(env->settleUntil([&] { return avatar.image().pixels().pixelColor(20, 20) == QColor(Qt::green); }));
        EMRemarkImageView tile(QRectF(0, 0, 60, 60));
        tile.setRemark("kt_zed");
        QCOMPARE(tile.remarkLabel()->text(), QStringLiteral("kt_zed"));
        QCOMPARE(tile.imageView()->image().size(), kit::Image::named("SystemMessage").size());

        profiles().clearProfileStore();
        QVERIFY(profiles().curusername().isNull());
        QVERIFY(profiles().objectId().isEmpty());
        QVERIFY(kit::UserDefaults::standard().object("hxuserkt_alice").isUndefined());
        QVERIFY(!profiles().getUserProfileByUsername("kt_bob"));
        QVERIFY(!profiles().getCurUserProfile());
    }

    // A log-out before the local load has answered leaves the cache empty.
    void logoutBeforeTheLoadAnswers()
    {
        pin(hxuser("kt_bob", "B"), "kt_alice");
        profiles().initProfileStore();
        // Clearing comes right after the start of the load, before events are run. An answer that
        // arrives during the settling below must be dropped, or the old user's profiles would show
        // up after log-out.
        profiles().clearProfileStore();
        env->settle();
        env->settle();
        QVERIFY(profiles().usersDict().isEmpty());
    }

    // A new user with no stored id never inherits the previous user's object id, so the
    // first avatar upload makes the user's own object, which only its owner may write.
    void userSwitchAndOwnObject()
    {
        auto& store = kit::ObjectStore::shared();
        store.setCurrentUser("alice-account");
        auto alice = hxuser("kt_alice", "A");
        QVERIFY(saved(alice));
        kit::UserDefaults::standard().set(alice->objectId(), "hxuserkt_alice");
        profiles().initProfileStore();
        QCOMPARE(profiles().objectId(), alice->objectId());

        store.setCurrentUser("bob-account");
        KTAccessNetInfo::shareKTAccessNetInfo().setImcloudid("kt_bob");
        // There is no clearProfileStore() in between: starting the store for another username must
        // itself let go of alice's id. Were it kept, bob's upload would be aimed at her object.
        profiles().initProfileStore();
        QVERIFY(profiles().objectId().isEmpty());

        std::optional<bool> uploaded;
        profiles().uploadUserHeadImageProfileInBackground(banded(240, 480),
                                                          [&](bool ok, const auto&) { uploaded = ok; });
        QVERIFY(env->settleUntil([&] { return uploaded.has_value(); }));
        QVERIFY(*uploaded);
        const auto mine = profiles().getCurUserProfile();
        QVERIFY(mine);
        QCOMPARE(mine->username, QStringLiteral("kt_bob"));
        QList<kit::StoreObjectPtr> objects;
        bool answered = false;
        // The query has no condition, so it returns alice's object and the one just made. The
        // checks that follow count on alice's, saved earlier, being listed first.
        kit::StoreQuery::queryWithClassName("hxuser").findObjectsInBackgroundWithBlock(
            [&](const auto& found, const auto&) {
                objects = found;
                answered = true;
            });
        QVERIFY(env->settleUntil([&] { return answered; }));
        QCOMPARE(objects.size(), 2);
        QCOMPARE(objects[0]->objectForKey("nickname"), QJsonValue("A"));  // alice's untouched
        const kit::StoreObjectPtr bobs = objects[1];
        QCOMPARE(bobs->objectForKey("username"), QJsonValue("kt_bob"));
        // Reading is open to everybody, but writing is left to bob's account: neither the public
        // nor alice's account has it.
        QVERIFY(bobs->acl().canRead("anyone") && bobs->acl().canWrite("bob-account"));
        QVERIFY(!bobs->acl().publicWriteAccess() && !bobs->acl().canWrite("alice-account"));
        const auto file = kit::StoreFile::fromValue(bobs->objectForKey("avatar"));
        QVERIFY(file);
        QCOMPARE(file->name(), QStringLiteral("image.png"));
        const kit::Image avatar = kit::Image::fromData(file->getData());
        QCOMPARE(avatar.size(), QSizeF(120, 120));
        // The next change finds bob's object and remembers its id under his name.
        std::optional<bool> updated;
        profiles().updateUserProfileInBackground({{"nickname", QStringLiteral("鲍勃")}},
                                                 [&](bool ok, const auto&) { updated = ok; });
        QVERIFY(env->settleUntil([&] { return updated.has_value(); }));
        QVERIFY(*updated);
        QCOMPARE(profiles().objectId(), bobs->objectId());
        QCOMPARE(kit::UserDefaults::standard().string("hxuserkt_bob"), bobs->objectId());
        QCOMPARE(profiles().getNickNameWithUsername("kt_bob"), QStringLiteral("鲍勃"));
    }

    // A public-write object found as the own one is given the owner-only list on its next save.
    void foundObjectTakesTheOwnList()
    {
        auto& store = kit::ObjectStore::shared();
        store.setCurrentUser("alice-account");
        auto alice = hxuser("kt_alice", "A");
        kit::ACL everyone;
        everyone.setPublicReadAccess(true);
        everyone.setPublicWriteAccess(true);
        alice->setACL(everyone);
        QVERIFY(saved(alice));
        // This test stores no object id for alice, so the update has to look her object up first;
        // that is the path on which the access list is replaced.
        profiles().initProfileStore();
        std::optional<bool> updated;
        profiles().updateUserProfileInBackground({{"uuid", "9"}}, [&](bool ok, const auto&) { updated = ok; });
        QVERIFY(env->settleUntil([&] { return updated.has_value(); }));
        QVERIFY(*updated);
        store.setCurrentUser("mallory");
        // Refers to alice's object by id without loading it, so the save is a direct write from
        // another account. The public list set above would have allowed it; the owner-only list
        // must turn it down.
        auto mallory = kit::StoreObject::objectWithoutDataWithClassName("hxuser", alice->objectId());
        mallory->setObject("M", "nickname");
        QVERIFY(!saved(mallory));
    }

    // Store errors reach the caller's completion.
    void storeErrorsReachTheCompletion()
    {
        // Without an application id the store reports NotConfigured, which gives both calls below
        // a predictable failure. A null error is recorded as 0, so the code is not read through a
        // null pointer.
        kit::ObjectStore::shared().setApplicationId(QString(), QString());
        profiles().initProfileStore();
        std::optional<std::pair<bool, int>> outcome;
        profiles().updateUserProfileInBackground({{"uuid", "9"}}, [&](bool ok, const auto& error) {
            outcome = std::pair{ok, error ? error->code : 0};
        });
        QVERIFY(env->settleUntil([&] { return outcome.has_value(); }));
        QCOMPARE(*outcome, (std::pair<bool, int>{false, kit::StoreError::NotConfigured}));
        // Emptied before the second call; otherwise settleUntil() would see the old outcome and
        // return at once.
        outcome.reset();
        profiles().loadUserProfileInBackground({"kt_bob"}, false, [&](bool ok, const auto& error) {
            outcome = std::pair{ok, error ? error->code : 0};
        });
        QVERIFY(env->settleUntil([&] { return outcome.has_value(); }));
        QCOMPARE(*outcome, (std::pair<bool, int>{false, kit::StoreError::NotConfigured}));
    }

    // Buddies already cached or without a name need no query: success at once. The
    // others are fetched, and pinned when asked.
    void buddyLoads()
    {
        QVERIFY(saved(hxuser("kt_bob", "B")));
        QVERIFY(saved(hxuser("kt_carol", "C")));
        profiles().initProfileStore();
        env->settle();
        // Puts bob in the cache without a pin or a query, so the next call has nothing left to ask
        // for: bob is known and the other buddy has no name.
        profiles().saveProfileObjectInMemory(hxuser("kt_bob", "B"));

        std::optional<bool> answer;
        const QList<Buddy*> cachedOnly{new Buddy{"kt_bob"}, new Buddy{""}};
        profiles().loadUserProfileInBackgroundWithBuddy(cachedOnly, true,
                                                        [&](bool ok, const auto&) { answer = ok; });
        // No events are run between the call and this line, so the answer must have come
        // synchronously. Callers have to be ready for their completion to run before the call
        // returns.
        QCOMPARE(answer, std::optional<bool>(true));  // answered inside the call

        answer.reset();
        // bob is cached, carol is in the store, and kt_nobody is in neither. The unknown name does
        // not hold back the answer, and no profile is cached for it.
        const QList<Buddy*> mixed{new Buddy{"kt_bob"}, new Buddy{"kt_carol"}, new Buddy{"kt_nobody"}};
        profiles().loadUserProfileInBackgroundWithBuddy(mixed, true, [&](bool ok, const auto&) { answer = ok; });
        QVERIFY(!answer);
        QVERIFY(env->settleUntil([&] { return answer.has_value(); }));
        QCOMPARE(profiles().getNickNameWithUsername("kt_carol"), QStringLiteral("C"));
        QVERIFY(!profiles().getUserProfileByUsername("kt_nobody"));
        qDeleteAll(cachedOnly);
        qDeleteAll(mixed);

        // Pinned under the user's name: a fresh start finds carol locally.
        profiles().initProfileStore();
        QVERIFY(env->settleUntil([&] { return profiles().getUserProfileByUsername("kt_carol") != nullptr; }));

        bool called = false;
        KTUserProfileManager::shareDataface().loadUserProfileInBackgroundWithBuddy(
            mixed, true, [&called](bool, const QString&) { called = true; });
        env->settle();
        QVERIFY(!called);
    }

    // The picture is scaled by the larger of the two ratios, so that it covers the target, and
    // then centred. For 240 by 480 the ratios are 0.5 and 0.25; 0.5 gives 120 by 240, and the
    // spare 120 points of height are split, hence y = -60. A picture smaller than the target is
    // enlarged: 60 by 60 doubles.
    void scaleAndCrop_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRectF>("drawn");
        QTest::newRow("tall") << QSize(240, 480) << QRectF(0, -60, 120, 240);
        QTest::newRow("wide") << QSize(480, 240) << QRectF(-60, 0, 240, 120);
        QTest::newRow("same size") << QSize(120, 120) << QRectF(0, 0, 120, 120);
        QTest::newRow("small square") << QSize(60, 60) << QRectF(0, 0, 120, 120);
    }
    void scaleAndCrop()
    {
        QFETCH(QSize, source);
        QFETCH(QRectF, drawn);
        QCOMPARE(UIImageExt::thumbnailRectForSize(source, QSizeF(120, 120)), drawn);
        const kit::Image out =
            UIImageExt::imageByScalingAndCroppingForSize(banded(source.width(), source.height()), {120, 120});
        QCOMPARE(out.pixels().size(), QSize(120, 120));
        // The middle band fills what shows of an oblong picture.
        if (source.width() != source.height()) {
            // Points near two opposite corners would be red if the whole picture had been squeezed
            // in, so green there shows that the outer bands were cut off. The colour limits leave
            // room for blending at the edge of the band.
            for (const QPoint corner : {QPoint(1, 1), QPoint(118, 118)}) {
                const QColor c = out.pixels().pixelColor(corner);
                QVERIFY2(c.green() > 200 && c.red() < 60, qPrintable(c.name()));
            }
        }
    }

    void nothingToScale()
    {
        QStringList lines;
        kit::Log::setSink([&lines](const QString& line) { lines << line; });
        // A null picture gives a null result and one line in the log. Filtering by the message
        // keeps other log lines from affecting the count.
        QVERIFY(UIImageExt::imageByScalingAndCroppingForSize(kit::Image(), {120, 120}).isNull());
        QCOMPARE(lines.filter("could not scale image").size(), 1);
    }
};

KT_TEST(TestUserProfileManager)
#include "tst_UserProfileManager.moc"
