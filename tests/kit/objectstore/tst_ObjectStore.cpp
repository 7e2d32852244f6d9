/*
 * Exercises the object store through its asynchronous calls: access lists, partial saves, pins,
 * refusal when unconfigured, and file fields served over HTTP. The store is one shared instance,
 * so it is reset and configured again before each test. The helpers start a call, turn the event
 * loop until the answer has arrived, and return the outcome as a plain value. Tests switch the
 * current user on the shared store to see the same objects with different rights.
 */
#include "kit/image/ImageLoader.h"
#include "kit/objectstore/ObjectStore.h"
#include "support/TestRegistry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

// Several rounds, so that an event posted while handling another is delivered too. It never waits,
// so it suits answers that are posted within the process but not network traffic.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Folds success and failure into one string, so a single comparison checks both and a failed one
// prints the code.
QString codeOf(const std::optional<kit::StoreError>& e)
{
    return e ? QString::number(e->code) : QString("ok");
}

// Saves and answers the outcome once the store has answered.
QString saved(const kit::StoreObjectPtr& object)
{
    // Stays "pending" if no answer comes within settle(), which then matches neither "ok" nor an
    // error code.
    QString outcome = "pending";
    object->saveInBackground([&](bool, const std::optional<kit::StoreError>& e) { outcome = codeOf(e); });
    settle();
    return outcome;
}

QStringList names(const QList<kit::StoreObjectPtr>& objects)
{
    QStringList out;
    for (const auto& o : objects)
        out << o->objectForKey("username").toString();
    return out;
}

// Returns the objects a query finds, and through error the code or "ok". If no answer arrives, the
// list is empty and error is left untouched.
QList<kit::StoreObjectPtr> found(const kit::StoreQuery& query, QString* error = nullptr)
{
    QList<kit::StoreObjectPtr> out;
    bool answered = false;
    query.findObjectsInBackgroundWithBlock(
        [&](const QList<kit::StoreObjectPtr>& objects, const std::optional<kit::StoreError>& e) {
            out = objects;
            answered = true;
            if (error)
                *error = codeOf(e);
        });
    // A callback that runs before the call returns would break callers that count on a later
    // answer, so this aborts the whole run rather than failing one test.
    if (answered)
        qFatal("answered inside the call");
    settle();
    return out;
}

// The object exists only in memory until the caller saves or pins it.
kit::StoreObjectPtr hxuser(const QString& name)
{
    auto o = kit::StoreObject::objectWithClassName("hxuser");
    o->setObject(name, "username");
    return o;
}

}  // namespace

class TestObjectStore : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The reset comes first because it also drops the configuration, as
        // unconfiguredStoreRefuses relies on; the calls after it set everything up again.
        auto& store = kit::ObjectStore::shared();
        store.reset();
        store.enableLocalDatastore();
        store.setApplicationId("appidappidappidappidappidappidappidappid",
                               "keykeykeykeykeykeykeykeykeykeykeykeykeyk");
        store.trackAppOpened({});
        // The safe default: anyone reads, only the owner writes.
        kit::ACL acl;
        acl.setPublicReadAccess(true);
        store.setDefaultACL(acl, true);
    }

    void defaultAccessListLetsOnlyTheOwnerWrite()
    {
        auto& store = kit::ObjectStore::shared();
        QCOMPARE(store.appOpenedCount(), 1);
        store.setCurrentUser("alice");
        auto mine = hxuser("alice");
        QCOMPARE(saved(mine), QString("ok"));
        QVERIFY(!mine->objectId().isEmpty());
        QVERIFY(mine->acl().canWrite("alice") && !mine->acl().canWrite("bob") && mine->acl().canRead("bob"));

        store.setCurrentUser("bob");
        const auto seen =
            found(kit::StoreQuery::queryWithClassName("hxuser").whereKey_equalTo("username", "alice"));
        QCOMPARE(names(seen), QStringList({"alice"}));
        // This changes only bob's fetched copy. The save is refused, and the query made as alice
        // below proves that the stored object did not pick up the nickname.
        seen[0]->setObject("Mallory", "nickname");
        QCOMPARE(saved(seen[0]), QString::number(kit::StoreError::OperationForbidden));
        store.setCurrentUser("alice");
        QVERIFY(
            found(kit::StoreQuery::queryWithClassName("hxuser"))[0]->objectForKey("nickname").isUndefined());

        // An object given a public-write list is writable by anyone, as its owner chose.
        auto open = hxuser("shared");
        kit::ACL everyone;
        everyone.setPublicReadAccess(true);
        everyone.setPublicWriteAccess(true);
        open->setACL(everyone);
        QCOMPARE(saved(open), QString("ok"));
        store.setCurrentUser("bob");
        open->setObject("B", "nickname");
        QCOMPARE(saved(open), QString("ok"));
    }

    void referenceSaveWritesOnlyWhatWasSet()
    {
        kit::ObjectStore::shared().setCurrentUser("alice");
        auto mine = hxuser("alice");
        mine->setObject("A", "nickname");
        QCOMPARE(saved(mine), QString("ok"));
        // The reference carries just the class and the id, with no username or nickname. Saving it
        // must merge the avatar into the stored object: one object remains, and the two fields it
        // never knew are still there.
        auto ref = kit::StoreObject::objectWithoutDataWithClassName("hxuser", mine->objectId());
        ref->setObject("http://files/a.png", "avatar");
        QCOMPARE(saved(ref), QString("ok"));
        const auto all = found(kit::StoreQuery::queryWithClassName("hxuser"));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0]->fields(),
                 QJsonObject({{"username", "alice"}, {"nickname", "A"}, {"avatar", "http://files/a.png"}}));
        // An unknown id is an error; saving such a reference does not create an object.
        QCOMPARE(saved(kit::StoreObject::objectWithoutDataWithClassName("hxuser", "nope")),
                 QString::number(kit::StoreError::ObjectNotFound));
    }

    void pinnedObjectsFoundUnderTheirName()
    {
        // None of these objects is saved, so the queries below find them through the pin alone.
        // The empty username is there to show that it is neither skipped nor treated as missing.
        for (const char* n : {"bob", "carol", ""}) {
            auto o = hxuser(n);
            o->pinInBackgroundWithName("alice");
        }
        hxuser("dave")->pinInBackgroundWithName("someoneelse");
        // Same pin name but another class: the query for "hxuser" must leave it out, just as it
        // leaves out "dave", who is pinned under another name.
        auto other = kit::StoreObject::objectWithClassName("note");
        other->pinInBackgroundWithName("alice");
        auto again = hxuser("erin");
        again->pinInBackgroundWithName("alice");
        again->pinInBackgroundWithName("alice");  // pinned once

        // Results come in the order of pinning, and "erin" appears once although pinned twice.
        QCOMPARE(names(found(kit::StoreQuery::queryWithClassName("hxuser").fromPinWithName("alice"))),
                 QStringList({"bob", "carol", "", "erin"}));
        // The filter narrows the pinned set: "zed" matches nothing and adds nothing, while "bob"
        // and the empty name drop out.
        QCOMPARE(
            names(found(
                kit::StoreQuery::queryWithClassName("hxuser").fromPinWithName("alice").whereKey_containedIn(
                    "username", QJsonArray({"carol", "erin", "zed"})))),
            QStringList({"carol", "erin"}));
        QVERIFY(found(kit::StoreQuery::queryWithClassName("hxuser").fromPinWithName("nobody")).isEmpty());
    }

    void unconfiguredStoreRefuses()
    {
        auto& store = kit::ObjectStore::shared();
        store.reset();
        QString error;
        QVERIFY(found(kit::StoreQuery::queryWithClassName("hxuser"), &error).isEmpty());
        QCOMPARE(error, QString::number(kit::StoreError::NotConfigured));
        QCOMPARE(saved(hxuser("a")), QString::number(kit::StoreError::NotConfigured));
        QString pinned;
        hxuser("a")->pinInBackgroundWithName(
            "a", [&](bool, const std::optional<kit::StoreError>& e) { pinned = codeOf(e); });
        settle();
        // Pinning reports a different code from saving and querying, because it depends on the
        // local datastore being enabled.
        QCOMPARE(pinned, QString::number(kit::StoreError::LocalDatastoreDisabled));
    }

    // A file field travels with its object and is served on loopback, where the image
    // cache loads it; a name cannot reach another path.
    void fileFieldServedOnLoopback()
    {
        QImage pixels(8, 4, QImage::Format_ARGB32);
        pixels.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pixels.save(&buffer, "PNG");

        auto mine = hxuser("alice");
        mine->setObject(kit::StoreFile::fileWithName("image.png", png).value(), "avatar");
        QCOMPARE(saved(mine), QString("ok"));
        const auto stored = found(kit::StoreQuery::queryWithClassName("hxuser"));
        const auto file = kit::StoreFile::fromValue(stored.value(0)->objectForKey("avatar"));
        QVERIFY(file);
        QCOMPARE(file->name(), QString("image.png"));
        QCOMPARE(file->url().scheme(), QString("http"));
        QCOMPARE(file->url().host(), QString("127.0.0.1"));
        QCOMPARE(file->getData(), png);
        // A plain URL string is not taken for a file, even when it points to an image.
        QVERIFY(!kit::StoreFile::fromValue(QJsonValue("http://example.com/a.png")));

        QImage loaded;
        QObject target;
        kit::ImageLoader loader;
        loader.load(&target, file->url(), 0, [&loaded](const QImage& image) { loaded = image; });
        QTRY_VERIFY(!loaded.isNull());
        QCOMPARE(loaded.size(), QSize(8, 4));

        const auto odd = kit::StoreFile::fileWithName("../../x y?.png", "odd");
        QVERIFY(odd.url().path(QUrl::FullyEncoded).startsWith("/files/"));
        // Three slashes are the two in "/files/" plus the one before the name, the same shape as
        // "/files/999/image.png" below. The slashes in "../../x y?.png" therefore add no path
        // segments of their own.
        QCOMPARE(odd.url().path(QUrl::FullyEncoded).count('/'), 3);
        QNetworkAccessManager network;
        const auto fetch = [&network](const QUrl& url) {
            QNetworkReply* reply = network.get(QNetworkRequest(url));
            if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, kt::test::kWaitMs))
                qWarning("no answer from %s", qPrintable(url.toString()));
            // Deletion happens only once control is back in the event loop, so the reply can still
            // be read in the return statement.
            reply->deleteLater();
            return std::pair{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             reply->readAll()};
        };
        QCOMPARE(fetch(odd.url()), (std::pair{200, QByteArray("odd")}));
        QUrl other = odd.url();
        other.setPath("/files/999/image.png");
        // A served name is not enough: the number in front of it has to match as well.
        QCOMPARE(fetch(other).first, 404);
    }
};

KT_TEST(TestObjectStore)
#include "tst_ObjectStore.moc"
