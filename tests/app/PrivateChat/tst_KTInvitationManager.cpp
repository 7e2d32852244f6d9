/*
 * Exercises a store that keeps applications for each log-in name as a JSON array of dictionaries,
 * placed in the user defaults directly under that name. The tests add and remove entries through
 * the shared manager and read the result back both through it and from the raw defaults. Going to
 * the raw value shows what was written and whether a value of another shape survived. Each test
 * function and data row runs in a new AppFixture.
 */
#include "PrivateChat/CoreData/KTInvitationManager.h"
#include "kit/core/Log.h"
#include "kit/core/UserDefaults.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>
#include <limits>

namespace {

// Fills the two fields removal matches on, groupId and receiverUsername, plus a reason that serves
// the tests as a label for telling entries apart.
ApplyEntity application(const QString& groupId, const QString& receiver, const QString& reason)
{
    ApplyEntity entity;
    entity.applicantUsername = QStringLiteral("kt_alice");
    entity.receiverUsername = receiver;
    entity.groupId = groupId;
    entity.reason = reason;
    return entity;
}

// A missing list and an empty one both give an empty result here, so tests that care about the
// difference check the optional itself.
QStringList reasons(const std::optional<QList<ApplyEntity>>& list)
{
    QStringList out;
    for (const ApplyEntity& entity : list.value_or(QList<ApplyEntity>()))
        out << entity.reason;
    return out;
}

}  // namespace

class TestKTInvitationManager : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> m_app;

private slots:
    void init() { m_app = std::make_unique<kt::test::AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void addAndRemoveByGroupAndReceiver()
    {
        auto& store = KTInvitationManager::sharedInstance();
        QVERIFY(!store.applyEmtitiesWithloginUser("kt_alice"));

        store.addInvitation(application("g1", "kt_bob", "first"), "kt_alice");
        // Same group and receiver as the entry before: adding does not merge such entries, and
        // both are kept in the order they were added.
        store.addInvitation(application("g1", "kt_bob", "second"), "kt_alice");
        store.addInvitation(application(QString(), "kt_bob", "no group"), "kt_alice");
        store.addInvitation(application("g9", "kt_carol", "carol's"), "kt_dave");
        QCOMPARE(reasons(store.applyEmtitiesWithloginUser("kt_alice")),
                 (QStringList{"first", "second", "no group"}));

        // The reason "any" matches neither entry and plays no part. Of the two entries for g1 and
        // kt_bob just the earlier one goes, so "second" stays.
        store.removeInvitation(application("g1", "kt_bob", "any"), "kt_alice");
        QCOMPARE(reasons(store.applyEmtitiesWithloginUser("kt_alice")), (QStringList{"second", "no group"}));

        // Nothing matches: another receiver, or no group id on either side.
        const QJsonValue before = kit::UserDefaults::standard().object("kt_alice");
        store.removeInvitation(application("g1", "kt_carol", "any"), "kt_alice");
        store.removeInvitation(application(QString(), "kt_bob", "any"), "kt_alice");
        // Comparing the raw value catches more than the reasons would: a change in any other field
        // or in the order fails as well.
        QCOMPARE(kit::UserDefaults::standard().object("kt_alice"), before);

        QCOMPARE(reasons(store.applyEmtitiesWithloginUser("kt_dave")), QStringList{"carol's"});
        QVERIFY(!store.applyEmtitiesWithloginUser("kt_erin"));
    }

    // All eight fields come back after the defaults file is read again; a stored
    // dictionary missing keys gives empty fields.
    void fieldsReadBack()
    {
        ApplyEntity full;
        full.applicantUsername = "kt_alice";
        full.applicantNick = QStringLiteral("爱丽丝");
        full.reason = QStringLiteral("加个好友");
        full.receiverUsername = "kt_bob";
        full.receiverNick = QStringLiteral("小鲍");
        full.style = 2;
        full.groupId = "g7";
        full.groupSubject = QStringLiteral("周末骑行");
        KTInvitationManager::sharedInstance().addInvitation(full, "kt_alice");
        // Without this the entry could come back from memory and prove nothing about what was
        // written to the file.
        kit::UserDefaults::standard().reset();
        const auto list = KTInvitationManager::sharedInstance().applyEmtitiesWithloginUser("kt_alice");
        QVERIFY(list && list->size() == 1);
        QCOMPARE(list->first(), full);
        QCOMPARE(kit::UserDefaults::standard().object("kt_alice").toArray().first().toObject().value("style"),
                 QJsonValue(2));

        kit::UserDefaults::standard().set(QJsonArray{QJsonObject{{"reason", "only"}}}, "kt_bob");
        const auto sparse = KTInvitationManager::sharedInstance().applyEmtitiesWithloginUser("kt_bob");
        QVERIFY(sparse && sparse->size() == 1);
        QCOMPARE(sparse->first().reason, QStringLiteral("only"));
        QVERIFY(sparse->first().groupId.isNull());
        // A missing style must be absent, not 0, so that it differs from a stored style of 0.
        QVERIFY(!sparse->first().style);

        // A style too large for 64 bits reads as the largest one.
        kit::UserDefaults::standard().set(QJsonArray{QJsonObject{{"style", 3.3e21}}}, "kt_carol");
        const auto huge = KTInvitationManager::sharedInstance().applyEmtitiesWithloginUser("kt_carol");
        QVERIFY(huge && huge->size() == 1);
        // The largest qint64 is about 9.2e18 and the stored value is 3.3e21. Converting a double
        // outside the range is undefined in C++, so the limit has to be applied before the
        // conversion.
        QCOMPARE(huge->first().style, std::numeric_limits<qint64>::max());

        // A style no double holds exactly is written and read back whole.
        ApplyEntity precise;
        precise.receiverUsername = "kt_erin";
        // Doubles of this size are 256 apart, and this number lies 32 above a multiple of 256.
        // Passing through a double would turn it into 1888888888888889856, so the value has to be
        // kept as an integer all the way.
        precise.style = 1888888888888889888;
        KTInvitationManager::sharedInstance().addInvitation(precise, "kt_dave");
        kit::UserDefaults::standard().reset();
        const auto exact = KTInvitationManager::sharedInstance().applyEmtitiesWithloginUser("kt_dave");
        QVERIFY(exact && exact->size() == 1);
        QCOMPARE(exact->first().style, precise.style);
    }

    // Someone else's value under the user name reads as nothing and is never replaced.
    void foreignValueLeftAlone_data()
    {
        QTest::addColumn<QJsonValue>("foreign");
        QTest::newRow("text") << QJsonValue("a profile");
        QTest::newRow("dictionary") << QJsonValue(QJsonObject{{"nickname", "x"}});
        // The container is an array, as for real applications, but its entries are texts; the
        // check therefore has to look at the entries too.
        QTest::newRow("list of texts") << QJsonValue(QJsonArray{"a", "b"});
    }
    void foreignValueLeftAlone()
    {
        QFETCH(QJsonValue, foreign);
        QStringList lines;
        kit::Log::setSink([&lines](const QString& line) { lines << line; });
        kit::UserDefaults::standard().set(foreign, "kt_alice");
        auto& store = KTInvitationManager::sharedInstance();
        QVERIFY(!store.applyEmtitiesWithloginUser("kt_alice"));
        store.addInvitation(application("g1", "kt_bob", "first"), "kt_alice");
        store.removeInvitation(application("g1", "kt_bob", "first"), "kt_alice");
        QCOMPARE(kit::UserDefaults::standard().object("kt_alice"), foreign);
        // Two such lines are expected from the three calls above: one read, one add and one
        // remove.
        QCOMPARE(lines.filter("not a list of applications").size(), 2);
    }
};

KT_TEST(TestKTInvitationManager)
#include "tst_KTInvitationManager.moc"
