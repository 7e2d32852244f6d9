#include "kit/core/Log.h"
#include "kit/core/SerialQueue.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "kit/messaging/ReceivedWriter.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "support/TestRegistry.h"
#include "support/TestWaits.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using kit::MessagePtr;

MessagePtr message(const QString& chatter, const QString& text, qint64 time, bool read = false,
                   const QString& from = QString())
{
    const MessagePtr m = kit::Message::text(chatter, text);
    m->setFrom(from.isEmpty() ? chatter : from);
    m->setTimestamp(time);
    m->setIsRead(read);
    return m;
}

QStringList texts(const QList<MessagePtr>& list)
{
    QStringList out;
    for (const MessagePtr& m : list)
        out << m->firstBody()->text();
    return out;
}

// Both stores behind one face: a fresh store, and the same store as a new process would
// find it (the memory store is simply itself again).
class StoreUnderTest {
public:
    explicit StoreUnderTest(bool sqlite) : m_sqlite(sqlite)
    {
        m_store = open();
        m_store->setAttachmentFolder(m_dir.filePath("attachments"));
    }
    std::shared_ptr<kit::MessageStore> store() const { return m_store; }
    std::shared_ptr<kit::MessageStore> reopened()
    {
        if (!m_sqlite)
            return m_store;
        auto again = open();
        again->setAttachmentFolder(m_dir.filePath("attachments"));
        return again;
    }
    QString folder() const { return m_dir.path(); }

private:
    std::shared_ptr<kit::MessageStore> open()
    {
        if (!m_sqlite)
            return std::make_shared<kit::MemoryMessageStore>();
        return kit::SqliteMessageStore::open(m_dir.filePath("messages.sqlite"));
    }
    bool m_sqlite;
    QTemporaryDir m_dir;
    std::shared_ptr<kit::MessageStore> m_store;
};

// The children of the tests below: another process on the store at $KT_STORE_CHILD, as
// $KT_STORE_ROLE says. "writer" writes until it is killed; "lock-file" and "lock-write"
// hold the whole file (exclusive locking mode) or a write transaction until killed. Each
// says so on its output once it is at it.
void writeUntilKilled(const QString& path)
{
    const auto store = kit::SqliteMessageStore::open(path);
    for (qint64 i = 0;; ++i) {
        store->insertMessage(message(QString("peer%1").arg(i % 7), QString::number(i), 1000 + i));
        if (i % 3 == 0)
            store->markAllRead(QString("peer%1").arg(i % 7), true);
        if (i == 20) {
            std::printf("writing\n");
            std::fflush(stdout);
        }
    }
}

void holdUntilKilled(const QString& path, bool wholeFile)
{
    auto db = QSqlDatabase::addDatabase("QSQLITE", "holder");
    db.setDatabaseName(path);
    QSqlQuery q(db);
    if (!db.open() || (wholeFile && !q.exec("PRAGMA locking_mode = EXCLUSIVE")) ||
        !q.exec(wholeFile ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE") ||
        !q.exec("UPDATE conversations SET kind = kind") || (wholeFile && !q.exec("COMMIT")))
        std::exit(1);
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

void runChildIfAsked()
{
    const QString path = qEnvironmentVariable("KT_STORE_CHILD");
    if (path.isEmpty())
        return;
    int argc = 1;
    char name[] = "child";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString role = qEnvironmentVariable("KT_STORE_ROLE");
    if (role == "writer")
        writeUntilKilled(path);
    holdUntilKilled(path, role == "lock-file");
}
const bool childChecked = (runChildIfAsked(), true);

// Another process on the store at `path` while it lives (see runChildIfAsked).
class Child {
public:
    Child(const QString& path, const char* role)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("KT_STORE_CHILD", path);
        env.insert("KT_STORE_ROLE", role);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child() { kill(); }
    // Whether it is at its work.
    bool atWork() { return m_process.waitForReadyRead(60000) && !m_process.readAll().isEmpty(); }
    // SIGKILL, whatever it is doing.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// While it lives, the process can open no file: the lowest free descriptor is its limit.
class NoFileDescriptorLeft {
public:
    NoFileDescriptorLeft()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowest = ::dup(0);
        ::close(lowest);
        rlimit none = m_saved;
        none.rlim_cur = rlim_t(lowest);
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFileDescriptorLeft() { setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

// A store's conversation list three ways, each described row by row: as the store keeps
// it, as a reader that takes only what changed since its last read follows it, and as a
// new store reads the file.
class ListReader {
public:
    explicit ListReader(const QString& path) : m_path(path), m_store(kit::SqliteMessageStore::open(path)) {}
    const std::shared_ptr<kit::SqliteMessageStore>& store() const { return m_store; }

    static QStringList described(const QList<kit::ConversationSummary>& summaries)
    {
        QStringList out;
        for (const kit::ConversationSummary& s : summaries)
            out << QString("%1 %2 %3 %4")
                       .arg(s.chatter)
                       .arg(int(s.conversationType))
                       .arg(s.unreadCount)
                       .arg(s.latestMessage ? s.latestMessage->messageId() : QString());
        return out;
    }
    QStringList fromFile() const
    {
        return described(kit::SqliteMessageStore::open(m_path)->conversationSummaries());
    }
    QStringList kept() const { return described(m_store->conversationSummaries()); }
    // The follower's list after it took the changes; `whole` tells whether they came whole.
    QStringList follow(bool* whole)
    {
        const kit::ConversationChanges changes = m_store->conversationChangesSince(m_mark);
        *whole = changes.whole;
        if (changes.whole)
            m_followed.clear();
        for (const QString& chatter : changes.removed)
            m_followed.remove(chatter);
        for (const kit::ConversationSummary& s : changes.changed)
            m_followed.insert(s.chatter, s);
        m_mark = changes.mark;
        QList<kit::ConversationSummary> list = m_followed.values();
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
        return described(list);
    }

private:
    const QString m_path;
    const std::shared_ptr<kit::SqliteMessageStore> m_store;
    QHash<QString, kit::ConversationSummary> m_followed;
    kit::ConversationListMark m_mark;
};

// Plain statements on a file, as the sqlite3 shell runs them.
void runOnFile(const QString& path, const QStringList& statements)
{
    {
        auto db = QSqlDatabase::addDatabase("QSQLITE", "shell");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase("shell");
}

}  // namespace

class TestMessageStore : public QObject {
    Q_OBJECT

    static void storeKinds()
    {
        QTest::addColumn<bool>("sqlite");
        QTest::newRow("memory") << false;
        QTest::newRow("sqlite") << true;
    }

private slots:
    void writesKeepLatestAndUnreadCurrent_data() { storeKinds(); }
    void writesKeepLatestAndUnreadCurrent()
    {
        QFETCH(bool, sqlite);
        StoreUnderTest t(sqlite);
        const auto store = t.store();
        store->insertMessage(message("bob", "b1", 100));
        store->insertMessage(message("carol", "c1", 150));
        store->insertMessage(message("bob", "mine", 200, true, "me"));
        store->insertMessage(message("bob", "older, arriving late", 50));
        store->ensureConversation({"empty", kit::MessageType::Chat});
        store->ensureConversation({"bob", kit::MessageType::GroupChat});  // no change for a known one
        const auto group = message("group1", "g", 300);
        group->setMessageType(kit::MessageType::GroupChat);
        store->insertMessage(group);

        const auto again = t.reopened();
        const auto list = again->conversationSummaries();
        QStringList rows;
        for (const auto& s : list)
            rows << QString("%1 %2 %3 %4")
                        .arg(s.chatter)
                        .arg(int(s.conversationType))
                        .arg(s.latestMessage ? s.latestMessage->firstBody()->text() : "-")
                        .arg(s.unreadCount);
        QCOMPARE(rows, QStringList({"bob 0 mine 2", "carol 0 c1 1", "empty 0 - 0", "group1 1 g 1"}));
        QCOMPARE(again->conversations().size(), 4);
        QCOMPARE(again->latestMessage("bob")->firstBody()->text(), QString("mine"));
        QCOMPARE(again->unreadCount("bob"), 2);
        QCOMPARE(again->message(group->messageId())->messageType(), kit::MessageType::GroupChat);
    }

    void pagingAcrossEqualTimes_data() { storeKinds(); }
    void pagingAcrossEqualTimes()
    {
        QFETCH(bool, sqlite);
        StoreUnderTest t(sqlite);
        const auto store = t.store();
        // Several messages stamped alike (a server's delay stamps have whole seconds): each
        // gets a time of its own, in arrival order, so paging back by the oldest loaded
        // message's time meets every message once.
        for (const auto& [text, time] : QList<std::pair<QString, qint64>>{
                 {"a", 10}, {"b", 20}, {"c", 20}, {"d", 20}, {"e", 21}, {"f", 40}})
            store->insertMessage(message("bob", text, time));
        store->insertMessage(message("carol", "other", 20));
        const auto again = t.reopened();
        const auto all = again->messagesBefore("bob", 0, 20);
        QCOMPARE(texts(all), QStringList({"a", "b", "c", "d", "e", "f"}));
        QList<qint64> times;
        for (const auto& m : all)
            times << m->timestamp();
        QCOMPARE(times, QList<qint64>({10, 20, 21, 22, 23, 40}));
        QCOMPARE(again->latestMessage("carol")->timestamp(), qint64(20));

        QStringList paged;
        for (auto page = again->messagesBefore("bob", 0, 2); !page.isEmpty();
             page = again->messagesBefore("bob", page.first()->timestamp(), 2))
            paged = texts(page) + paged;
        QCOMPARE(paged, texts(all));
        QCOMPARE(texts(again->messagesBefore("bob", 22, 5)), QStringList({"a", "b", "c"}));
        QVERIFY(again->messagesBefore("bob", 0, 0).isEmpty());
        QVERIFY(again->messagesBefore("nobody", 0, 5).isEmpty());
    }

    // An offline batch whose server stamps lie ahead of the device clock comes with one
    // time for every message: each stores, after the ones before it, and paging back
    // meets each once, in order; times taken before (and across a restart) are skipped.
    void manyMessagesOfOneTime_data() { storeKinds(); }
    void manyMessagesOfOneTime()
    {
        QFETCH(bool, sqlite);
        StoreUnderTest t(sqlite);
        const qint64 at = 1'700'000'000'000;
        const int count = 3 * 200 + 17;
        QStringList sent;
        QList<MessagePtr> batch;
        auto store = t.store();
        store->insertMessage(message("bob", "before", at + 5));
        for (int i = 0; i < count; ++i) {
            sent << QString::number(i);
            batch << message("bob", sent.last(), at);
            if (batch.size() == 200 || i == count - 1)
                QCOMPARE(
                    store->insertReceivedMessages(std::exchange(batch, {})),
                    QList<kit::MessageStore::Received>(i % 200 + 1, kit::MessageStore::Received::Stored));
            if (i == 399) {
                // Others' messages and one dated inside the run come between.
                store->insertMessage(message("carol", "elsewhere", at));
                store->insertMessage(message("bob", "inside the run", at + 100));
                sent << "inside the run";
            }
        }
        store = t.reopened();
        store->insertMessage(message("bob", "after a restart", at + 2));
        sent << "after a restart";

        QStringList paged;
        QList<qint64> times;
        for (auto page = store->messagesBefore("bob", 0, 50); !page.isEmpty();
             page = store->messagesBefore("bob", page.first()->timestamp(), 50)) {
            paged = texts(page) + paged;
            QList<qint64> pageTimes;
            for (const auto& m : page)
                pageTimes << m->timestamp();
            times = pageTimes + times;
        }
        const int before = int(paged.indexOf("before"));
        QCOMPARE(before, 5);  // it kept its own time, and the first five came before it
        paged.removeAt(before);
        QCOMPARE(paged, sent);
        QCOMPARE(times.first(), at);
        for (int i = 1; i < times.size(); ++i)
            QVERIFY2(times[i] == times[i - 1] + 1, qPrintable(QString("at %1").arg(i)));
        QCOMPARE(store->latestMessage("carol")->timestamp(), at);
        QCOMPARE(store->unreadCount("bob"), count + 3);
    }

    void readMarksMoveTheUnreadCount_data() { storeKinds(); }
    void readMarksMoveTheUnreadCount()
    {
        QFETCH(bool, sqlite);
        StoreUnderTest t(sqlite);
        const auto store = t.store();
        QList<MessagePtr> fromBob;
        for (int i = 0; i < 4; ++i) {
            fromBob << message("bob", QString::number(i), 100 + i);
            store->insertMessage(fromBob.last());
        }
        store->insertMessage(message("carol", "c", 100));
        QVERIFY(store->markRead("bob", fromBob[1]->messageId(), true));
        QVERIFY(!store->markRead("carol", fromBob[2]->messageId(), true));  // not carol's
        QVERIFY(!store->markRead("bob", "no-such-id", true));
        QCOMPARE(t.reopened()->unreadCount("bob"), 3);
        QVERIFY(fromBob[1]->isRead());

        store->markAllRead("bob", true);
        QCOMPARE(t.reopened()->unreadCount("bob"), 0);
        QCOMPARE(t.reopened()->unreadCount("carol"), 1);
        QVERIFY(fromBob[3]->isRead());
        QVERIFY(store->markRead("bob", fromBob[0]->messageId(), false));
        QCOMPARE(t.reopened()->conversationSummaries().value(0).unreadCount, 1);

        // State written back through updateMessage counts as well.
        fromBob[2]->setIsRead(false);
        fromBob[2]->setIsReadAcked(true);
        fromBob[2]->setDeliveryState(kit::MessageDeliveryState::Failed);
        QVERIFY(store->updateMessage(fromBob[2]));
        QVERIFY(!store->updateMessage(message("bob", "never stored", 1)));
        const auto again = t.reopened();
        QCOMPARE(again->unreadCount("bob"), 2);
        QVERIFY(again->message(fromBob[2]->messageId())->isReadAcked());
        QCOMPARE(again->message(fromBob[2]->messageId())->deliveryState(), kit::MessageDeliveryState::Failed);
    }

    void removalWithAndWithoutMessages_data() { storeKinds(); }
    void removalWithAndWithoutMessages()
    {
        QFETCH(bool, sqlite);
        StoreUnderTest t(sqlite);
        const auto store = t.store();
        const QString own = t.folder() + "/attachments/fetched.amr";
        const QString users = t.folder() + "/recording.amr";
        for (const QString& path : {own, users}) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const auto voice = kit::Message::create("bob", {kit::MessageBody::voice({own, "audio", 2})});
        voice->setTimestamp(10);
        const auto sent = kit::Message::create("bob", {kit::MessageBody::voice({users, "audio", 2})});
        sent->setTimestamp(20);
        store->insertMessage(voice);
        store->insertMessage(sent);
        store->insertMessage(message("carol", "c", 30));
        store->insertMessage(message("dave", "d", 40));

        // Without its messages a conversation leaves the list, and comes back with them.
        QVERIFY(store->removeConversation("carol", false));
        QVERIFY(!store->removeConversation("carol", false));
        QCOMPARE(t.reopened()->conversations().size(), 2);
        store->ensureConversation({"carol", kit::MessageType::Chat});
        QCOMPARE(t.reopened()->latestMessage("carol")->firstBody()->text(), QString("c"));
        QCOMPARE(t.reopened()->unreadCount("carol"), 1);

        // With them, the library's own files go too; the user's own recording stays.
        QVERIFY(store->removeConversation("bob", true));
        QVERIFY(!QFile::exists(own));
        QVERIFY(QFile::exists(users));
        QVERIFY(!t.reopened()->message(voice->messageId()));
        store->ensureConversation({"bob", kit::MessageType::Chat});
        QVERIFY(t.reopened()->messagesBefore("bob", 0, 10).isEmpty());

        QVERIFY(store->removeMessage("dave", t.reopened()->latestMessage("dave")->messageId()));
        QVERIFY(!t.reopened()->latestMessage("dave"));
        QCOMPARE(t.reopened()->conversations().size(), 3);  // the conversation stays

        store->removeAllConversations(false);
        QVERIFY(t.reopened()->conversations().isEmpty());
        QCOMPARE(t.reopened()->messagesBefore("carol", 0, 5).size(), 1);
        store->removeAllConversations(true);
        QVERIFY(t.reopened()->messagesBefore("carol", 0, 5).isEmpty());
    }

    // A path that only seems to lie in the attachment folder (through a linked folder,
    // or climbing out of it) names the user's file elsewhere, which stays.
    void removalNeverReachesOutOfTheAttachmentFolder_data() { storeKinds(); }
    void removalNeverReachesOutOfTheAttachmentFolder()
    {
        QFETCH(bool, sqlite);
        StoreUnderTest t(sqlite);
        const auto store = t.store();
        const QString attachments = t.folder() + "/attachments";
        const QString outside = t.folder() + "/documents";
        QVERIFY(QDir().mkpath(attachments) && QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, attachments + "/linked"));
        const QString own = attachments + "/own.amr";
        for (const QString& path : {outside + "/a.txt", outside + "/b.txt", own}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QStringList paths = {attachments + "/linked/a.txt", attachments + "/../documents/b.txt", own};
        QList<MessagePtr> messages;
        for (const QString& path : paths) {
            messages << kit::Message::create("bob", {kit::MessageBody::voice({path, "audio", 2})});
            messages.last()->setTimestamp(10 * messages.size());
            QVERIFY(store->insertMessage(messages.last()));
        }
        for (const MessagePtr& m : messages)
            QVERIFY(store->removeMessage("bob", m->messageId()));
        QVERIFY(QFile::exists(outside + "/a.txt"));
        QVERIFY(QFile::exists(outside + "/b.txt"));
        QVERIFY(!QFile::exists(own));
    }

    void extAbsentEmptyAndReplaced_data() { storeKinds(); }
    void extAbsentEmptyAndReplaced()
    {
        QFETCH(bool, sqlite);
        StoreUnderTest t(sqlite);
        const auto store = t.store();
        const auto none = message("bob", "none", 1);
        const auto empty = message("bob", "empty", 2);
        empty->setExt({});
        const auto full = message("bob", "full", 3);
        full->setExt({{"chat_from_nickname", "小明"}, {"n", 1}});
        for (const auto& m : {none, empty, full})
            store->insertMessage(m);
        const auto stored = [&](const MessagePtr& m) {
            if (auto* memory = dynamic_cast<kit::MemoryMessageStore*>(t.store().get()))
                return memory->storedExt(m->messageId());
            return t.reopened()->message(m->messageId())->ext();
        };
        QCOMPARE(stored(none), std::nullopt);
        QCOMPARE(stored(empty), std::optional(QJsonObject()));
        QCOMPARE(stored(full), std::optional(QJsonObject({{"chat_from_nickname", "小明"}, {"n", 1}})));

        // The message's ext changes in memory; the store only on request.
        none->setExt({{"isPlayed", false}});
        QCOMPARE(stored(none), std::nullopt);
        QVERIFY(none->updateMessageExtToDB());
        QCOMPARE(stored(none), std::optional(QJsonObject({{"isPlayed", false}})));
        QVERIFY(store->updateExt(full->messageId(), std::nullopt));
        QCOMPARE(stored(full), std::nullopt);
        QVERIFY(!store->updateExt("no-such-id", QJsonObject()));
    }

    void receivedMessageNeverReplacesAStoredOne_data() { storeKinds(); }
    void receivedMessageNeverReplacesAStoredOne()
    {
        QFETCH(bool, sqlite);
        StoreUnderTest t(sqlite);
        const auto store = t.store();
        const auto own = message("bob", "mine", 100, true, "me");
        QVERIFY(store->insertMessage(own));
        const auto forged = message("bob", "forged", 200);
        forged->setMessageId(own->messageId());
        QVERIFY(!store->insertReceivedMessage(forged));
        const auto elsewhere = message("mallory", "forged too", 200);
        elsewhere->setMessageId(own->messageId());
        QVERIFY(!store->insertReceivedMessage(elsewhere));
        QCOMPARE(texts(t.reopened()->messagesBefore("bob", 0, 5)), QStringList({"mine"}));
        QCOMPARE(t.reopened()->unreadCount("bob"), 0);
        QVERIFY(t.reopened()->messagesBefore("mallory", 0, 5).isEmpty());

        // One's own resend keeps the id and replaces the stored copy.
        own->setDeliveryState(kit::MessageDeliveryState::Delivered);
        own->setTimestamp(300);
        QVERIFY(store->insertMessage(own));
        const auto again = t.reopened();
        QCOMPARE(again->messagesBefore("bob", 0, 5).size(), 1);
        QCOMPARE(again->latestMessage("bob")->deliveryState(), kit::MessageDeliveryState::Delivered);
        QVERIFY(store->insertReceivedMessage(message("bob", "new", 400)));
        QCOMPARE(t.reopened()->unreadCount("bob"), 1);

        // In one go, an id taken earlier in the same list drops only that message.
        using R = kit::MessageStore::Received;
        const auto first = message("bob", "first", 500);
        const auto sameId = message("bob", "same id", 600);
        sameId->setMessageId(first->messageId());
        QCOMPARE(store->insertReceivedMessages({first, sameId, forged, message("carol", "c", 700)}),
                 QList<R>({R::Stored, R::IdTaken, R::IdTaken, R::Stored}));
        QCOMPARE(texts(t.reopened()->messagesBefore("bob", 0, 5)), QStringList({"mine", "new", "first"}));
        QCOMPARE(t.reopened()->unreadCount("bob"), 2);
        QCOMPARE(t.reopened()->unreadCount("carol"), 1);
    }

    // --- the SQLite file itself ---

    void reopenedStoreKeepsEveryField()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        auto image = kit::MessageBody::image("/lib/a.jpg", {640, 480}, {240, 180});
        image->setRemotePath("https://upload.example/a.jpg");
        image->setThumbnailRemotePath("https://upload.example/a-t.jpg");
        image->setThumbnailLocalPath("/lib/a-t.jpg");
        image->setFileLength(12345);
        image->setAttachmentDownloadStatus(kit::DownloadStatus::Pending);
        image->setThumbnailDownloadStatus(kit::DownloadStatus::Failed);
        const auto m = kit::Message::create("bob", {image});
        m->setFrom("alice");
        m->setTimestamp(1'700'000'000'123);
        m->setIsReadAcked(true);
        m->setDeliveryState(kit::MessageDeliveryState::Delivered);
        const auto place = kit::Message::create("bob", {kit::MessageBody::location(39.9, 116.4, "北京 <&>")});
        place->setTimestamp(1'700'000'000'200);
        place->setMessageType(kit::MessageType::GroupChat);
        place->setGroupSenderName("carol");
        {
            const auto store = kit::SqliteMessageStore::open(path);
            QVERIFY(store->insertMessage(m));
            QVERIFY(store->insertMessage(place));
            // Reading it back while it is held gives the same object.
            QCOMPARE(store->message(m->messageId()), m);
        }
        const auto store = kit::SqliteMessageStore::open(path);
        QVERIFY(store->movedAsidePath().isEmpty());
        const auto page = store->messagesBefore("bob", 0, 10);
        QCOMPARE(page.size(), 2);
        const auto back = page[0];
        QVERIFY(back != m);
        QCOMPARE(back->messageId(), m->messageId());
        QCOMPARE(back->from(), QString("alice"));
        QCOMPARE(back->to(), QString("bob"));
        QCOMPARE(back->timestamp(), m->timestamp());
        QVERIFY(back->isRead() && back->isReadAcked());
        QCOMPARE(back->deliveryState(), kit::MessageDeliveryState::Delivered);
        const auto body = back->firstBody();
        QCOMPARE(body->messageBodyType(), kit::MessageBodyType::Image);
        QCOMPARE(body->size(), QSizeF(640, 480));
        QCOMPARE(body->thumbnailSize(), QSizeF(240, 180));
        QCOMPARE(body->remotePath(), image->remotePath());
        QCOMPARE(body->thumbnailRemotePath(), image->thumbnailRemotePath());
        QCOMPARE(body->thumbnailLocalPath(), QString("/lib/a-t.jpg"));
        QCOMPARE(body->fileLength(), qint64(12345));
        QCOMPARE(body->attachmentDownloadStatus(), kit::DownloadStatus::Pending);
        QCOMPARE(body->thumbnailDownloadStatus(), kit::DownloadStatus::Failed);
        QCOMPARE(page[1]->firstBody()->address(), QString("北京 <&>"));
        QCOMPARE(page[1]->firstBody()->latitude(), 39.9);
        QCOMPARE(page[1]->groupSenderName(), QString("carol"));
        QCOMPARE(page[1]->messageType(), kit::MessageType::GroupChat);
        QCOMPARE(store->message(m->messageId()), back);
    }

    // Acknowledging what a burst showed writes the flags alone, and they are there after a
    // reopening; a message not stored is passed over.
    void readAckedFlagsAreWrittenAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        QList<kit::MessagePtr> shown;
        {
            const auto store = kit::SqliteMessageStore::open(path);
            for (int i = 0; i < 3; ++i) {
                const auto m = kit::Message::create("bob", {kit::MessageBody::text(QString::number(i))});
                m->setFrom("bob");
                m->setTimestamp(1'700'000'000'000 + i);
                QVERIFY(store->insertMessage(m));
                m->setIsReadAcked(true);
                shown << m;
            }
            shown << kit::Message::create("bob", {kit::MessageBody::text("never stored")});
            store->writeReadAcked(shown);
            QVERIFY(!store->message(shown.last()->messageId()));
        }
        const auto store = kit::SqliteMessageStore::open(path);
        const auto page = store->messagesBefore("bob", 0, 10);
        QCOMPARE(page.size(), 3);
        for (const auto& m : page)
            QVERIFY2(m->isReadAcked(), qPrintable(m->messageId()));
        QCOMPARE(page[2]->firstBody()->text(), QString("2"));
    }

    // A process that ends before the server confirms a send leaves it delivering: the next
    // one finds it so, oldest first across conversations (its chat manager takes it up),
    // and every other state stays.
    void sendsLeftDeliveringAreFoundOnOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        QList<MessagePtr> sent;
        for (const auto state : {kit::MessageDeliveryState::Pending, kit::MessageDeliveryState::Delivering,
                                 kit::MessageDeliveryState::Delivered, kit::MessageDeliveryState::Failed}) {
            sent << message("bob", QString::number(int(state)), 1000 + sent.size(), true, "alice");
            sent.last()->setDeliveryState(state);
        }
        const MessagePtr earlier = message("carol", "to carol", 900, true, "alice");
        earlier->setDeliveryState(kit::MessageDeliveryState::Delivering);
        sent << earlier;
        const auto memory = std::make_shared<kit::MemoryMessageStore>();
        {
            const auto store = kit::SqliteMessageStore::open(path);
            for (const MessagePtr& m : sent) {
                QVERIFY(store->insertMessage(m));
                QVERIFY(memory->insertMessage(m));
            }
        }
        const auto store = kit::SqliteMessageStore::open(path);
        QList<kit::MessageDeliveryState> states;
        for (const MessagePtr& m : store->messagesBefore("bob", 0, 10))
            states << m->deliveryState();
        QCOMPARE(states, QList<kit::MessageDeliveryState>(
                             {kit::MessageDeliveryState::Pending, kit::MessageDeliveryState::Delivering,
                              kit::MessageDeliveryState::Delivered, kit::MessageDeliveryState::Failed}));
        for (const kit::MessageStore* s :
             {static_cast<kit::MessageStore*>(store.get()), static_cast<kit::MessageStore*>(memory.get())}) {
            QStringList ids;
            for (const MessagePtr& m : s->messagesDelivering())
                ids << m->messageId();
            QCOMPARE(ids, QStringList({earlier->messageId(), sent[1]->messageId()}));
        }
    }

    void previousSchemaVersionIsMigrated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        {
            // The first released layout: no read-acknowledged flag, no counters per conversation.
            auto db = QSqlDatabase::addDatabase("QSQLITE", "v1");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const char* sql :
                 {"CREATE TABLE conversations (chatter TEXT PRIMARY KEY, kind INTEGER NOT NULL,"
                  " seq INTEGER NOT NULL)",
                  "CREATE TABLE messages (id TEXT PRIMARY KEY, chatter TEXT NOT NULL, sender TEXT NOT NULL,"
                  " receiver TEXT NOT NULL, kind INTEGER NOT NULL, time_ms INTEGER NOT NULL, seq INTEGER NOT "
                  "NULL,"
                  " group_sender TEXT NOT NULL, bodies TEXT NOT NULL, ext TEXT, is_read INTEGER NOT NULL,"
                  " delivery INTEGER NOT NULL)",
                  "CREATE INDEX messages_by_time ON messages(chatter, time_ms, seq)",
                  "INSERT INTO conversations VALUES ('bob', 0, 1)",
                  "INSERT INTO messages VALUES ('m1', 'bob', 'bob', 'me', 0, 100, 2, '', "
                  " '[{\"t\":1,\"text\":\"old\"}]', NULL, 0, 2)",
                  "INSERT INTO messages VALUES ('m2', 'bob', 'me', 'bob', 0, 200, 3, '', "
                  " '[{\"t\":1,\"text\":\"newer\"}]', '{}', 1, 2)",
                  "PRAGMA user_version = 1"})
                QVERIFY2(q.exec(sql), sql);
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("v1");
        const auto store = kit::SqliteMessageStore::open(path);
        QVERIFY(store && store->movedAsidePath().isEmpty());
        const auto list = store->conversationSummaries();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].latestMessage->firstBody()->text(), QString("newer"));
        QCOMPARE(list[0].latestMessage->ext(), std::optional(QJsonObject()));
        QCOMPARE(list[0].unreadCount, 1);
        QVERIFY(!store->message("m1")->ext());
        store->insertMessage(message("bob", "after", 300));
        QCOMPARE(store->unreadCount("bob"), 2);
    }

    void unusableFilesAreMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("version");
        QTest::newRow("newer schema") << QByteArray() << kit::SqliteMessageStore::schemaVersion + 1;
        QTest::newRow("not a database") << QByteArray(4096, 'x') << 0;
        QTest::newRow("damaged pages") << QByteArray("damage") << 0;
        // A file that lost a table or a column takes no message at all.
        QTest::newRow("messages table gone") << QByteArray("DROP TABLE messages") << -1;
        QTest::newRow("conversations table gone") << QByteArray("DROP TABLE conversations") << -1;
        QTest::newRow("a column gone") << QByteArray("ALTER TABLE messages DROP COLUMN read_acked") << -1;
    }
    void unusableFilesAreMovedAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        {
            const auto store = kit::SqliteMessageStore::open(path);
            for (int i = 0; i < 200; ++i)
                store->insertMessage(message(QString("peer%1").arg(i % 10), QString(200, QChar('x')), i));
        }
        if (version != 0) {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "newer");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            const QString sql = version > 0 ? QString("PRAGMA user_version = %1").arg(version) : content;
            QVERIFY2(QSqlQuery(db).exec(sql), qPrintable(sql));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("newer");
        } else if (content == "damage") {
            // Scribble over the middle of the file, leaving its header intact.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 2);
            f.write(QByteArray(8192, '\x5a'));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        const auto store = kit::SqliteMessageStore::open(path);
        QVERIFY(store);
        QVERIFY(!store->movedAsidePath().isEmpty());
        QFile aside(store->movedAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), before);  // kept whole, never half-migrated
        QVERIFY(store->conversations().isEmpty());
        QVERIFY(store->insertMessage(message("bob", "fresh start", 1)));
        QVERIFY(store->insertReceivedMessage(message("carol", "received", 2)));
        QCOMPARE(kit::SqliteMessageStore::open(path)->conversations().size(), 2);
    }

    // Another process holding the file is no damage: opening neither waits for it nor
    // moves the file aside, and the store takes up its messages once the lock is gone. A
    // write it holds fails a write at once, told as the lock it is.
    void aStoreLockedByAnotherProcessIsOpenedWhenFree()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        kit::SqliteMessageStore::open(path)->insertMessage(message("bob", "kept", 100));

        Child locker(path, "lock-file");
        QVERIFY(locker.atWork());
        const auto store = kit::SqliteMessageStore::open(path);
        QVERIFY(store);
        QVERIFY(store->movedAsidePath().isEmpty());
        QVERIFY(store->isWaitingForLock());
        QVERIFY(store->conversations().isEmpty());
        QCOMPARE(store->insertReceivedMessages({message("carol", "waits", 200)}),
                 QList<kit::MessageStore::Received>{kit::MessageStore::Received::Locked});

        locker.kill();
        QCOMPARE(texts(store->messagesBefore("bob", 0, 5)), QStringList({"kept"}));
        QVERIFY(!store->isWaitingForLock());
        QVERIFY(store->insertReceivedMessage(message("carol", "written", 300)));
        QCOMPARE(store->conversations().size(), 2);
        QCOMPARE(QDir(dir.path()).entryList({"*unreadable*"}), QStringList());

        // A write transaction held elsewhere: none of a batch is written, and it says so.
        using R = kit::MessageStore::Received;
        Child writer(path, "lock-write");
        QVERIFY(writer.atWork());
        QCOMPARE(store->insertReceivedMessages({message("dave", "d1", 400), message("dave", "d2", 500)}),
                 QList<R>({R::Locked, R::Locked}));
        writer.kill();
        QVERIFY(store->messagesBefore("dave", 0, 5).isEmpty());
        QCOMPARE(store->insertReceivedMessages({message("dave", "d1", 400)}), QList<R>({R::Stored}));
    }

    // A file that cannot be opened (here no descriptor is left, which holds for root as
    // for anyone) is no damage: it stays where it is, the store reads and writes nothing
    // and says so once, and it takes the file up at a later use once it opens.
    void aStoreThatCannotBeOpenedIsWaitedFor()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        kit::SqliteMessageStore::open(path)->insertMessage(message("bob", "kept", 100));
        QStringList warnings;
        kit::Log::setSink([&](const QString& line) { warnings << line; });
        using R = kit::MessageStore::Received;
        std::shared_ptr<kit::SqliteMessageStore> store;
        bool waited = false;
        QList<R> outcomes;
        int conversations = -1;
        {
            const NoFileDescriptorLeft none;
            store = kit::SqliteMessageStore::open(path);
            waited = store && store->isWaitingToOpen();
            if (store) {
                conversations = int(store->conversations().size());
                outcomes = store->insertReceivedMessages({message("carol", "waits", 200)});
                store->insertMessage(message("dave", "not now", 300));
            }
        }
        kit::Log::setSink(nullptr);
        QVERIFY(store);
        QVERIFY(waited);
        QVERIFY(store->movedAsidePath().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({"*unreadable*"}), QStringList());
        QCOMPARE(conversations, 0);
        QCOMPARE(outcomes, QList<R>{R::Locked});
        QCOMPARE(warnings.filter("messages.sqlite").size(), 1);

        QCOMPARE(texts(store->messagesBefore("bob", 0, 5)), QStringList({"kept"}));
        QVERIFY(!store->isWaitingToOpen());
        QVERIFY(store->insertReceivedMessage(message("carol", "written", 400)));
        QCOMPARE(store->conversations().size(), 2);
    }

    // A valid store renamed over the open one (a restore from a backup) is taken up as a
    // new start: nothing of the running store's journal reaches it, reads show what it
    // holds, and what is written after goes into it.
    void aStoreFileReplacedWhileOpenIsTakenUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        const QString backup = dir.filePath("backup.sqlite");
        {
            const auto restored = kit::SqliteMessageStore::open(backup);
            for (int i = 0; i < 300; ++i)
                restored->insertMessage(message("restored", QString::number(i), 1000 + i, true));
        }
        const auto store = kit::SqliteMessageStore::open(path);
        for (int i = 0; i < 50; ++i)
            store->insertMessage(message("running", QString::number(i), 1000 + i));
        QCOMPARE(store->conversations().size(), 1);

        QVERIFY(std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(store->messagesBefore("restored", 0, 500).size(), 300);
        QVERIFY(store->messagesBefore("running", 0, 5).isEmpty());
        QCOMPARE(store->unreadCount("running"), 0);
        QVERIFY(store->insertMessage(message("after", "written after", 5000)));
        QCOMPARE(store->conversationSummaries().size(), 2);

        const auto again = kit::SqliteMessageStore::open(path);
        QCOMPARE(again->messagesBefore("restored", 0, 500).size(), 300);
        QVERIFY(again->messagesBefore("running", 0, 5).isEmpty());
        QCOMPARE(texts(again->messagesBefore("after", 0, 5)), QStringList({"written after"}));
    }

    // The conversation list read right after a change comes from memory: after every kind
    // of change it is what a new read of the file gives, and so is the list of a reader
    // that takes only what changed since its last read.
    void theListInMemoryFollowsEveryChange()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        ListReader list(path);
        const auto& store = list.store();
        for (int i = 0; i < 30; ++i)
            store->insertMessage(message(QString("peer%1").arg(i % 5), QString::number(i), 100 + i));
        store->conversationSummaries();  // kept from here on
        bool wasWhole = false;
        QCOMPARE(list.follow(&wasWhole), list.fromFile());
        QVERIFY(wasWhole);
        const auto latest = message("peer1", "newest", 1000);
        const auto moved = message("peer2", "moves", 2000);
        const QList<std::pair<const char*, std::function<void()>>> changes{
            {"received",
             [&] {
                 store->insertReceivedMessages({latest, message("peer9", "new peer", 900)});
             }},
            {"marked read", [&] { store->markRead("peer1", latest->messageId(), true); }},
            {"all read", [&] { store->markAllRead("peer2", true); }},
            {"sent, then moved",
             [&] {
                 store->insertMessage(moved);
                 moved->setConversationChatter("peer3");
                 store->insertMessage(moved);
             }},
            {"latest removed", [&] { store->removeMessage("peer1", latest->messageId()); }},
            {"messages removed", [&] { store->removeAllMessages("peer4"); }},
            {"conversation made",
             [&] {
                 store->ensureConversation({"group", kit::MessageType::GroupChat});
             }},
            {"conversation removed", [&] { store->removeConversation("peer0", true); }},
            {"all removed", [&] { store->removeAllConversations(false); }},
            {"after all", [&] { store->insertMessage(message("peer5", "again", 3000)); }},
        };
        for (const auto& [name, change] : changes) {
            change();
            QCOMPARE(list.follow(&wasWhole), list.fromFile());
            // Only a change not told conversation by conversation reads the whole list.
            QVERIFY2(wasWhole == (qstrcmp(name, "all removed") == 0), name);
            QCOMPARE(list.kept(), list.fromFile());
        }
        // The messages it holds are the live ones.
        QCOMPARE(store->conversationSummaries().value(0).latestMessage,
                 store->message(store->conversationSummaries().value(0).latestMessage->messageId()));
    }

    // Another process writing the file (here a second store on it, and the sqlite3 shell)
    // is seen at the next read of the kept list: the list equals a new read of the file
    // and comes whole to a follower, whether the other wrote before this store's first
    // write or after its writes, and this store's writes after it are kept on that list.
    void theListFollowsAnotherWriter_data()
    {
        QTest::addColumn<bool>("ownWriteFirst");
        QTest::newRow("before any own write") << false;
        QTest::newRow("after own writes") << true;
    }
    void theListFollowsAnotherWriter()
    {
        QFETCH(bool, ownWriteFirst);
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        {
            const auto before = kit::SqliteMessageStore::open(path);
            for (int i = 0; i < 25; ++i)
                before->insertMessage(message(QString("peer%1").arg(i % 5), QString::number(i), 100 + i));
        }
        ListReader list(path);
        const auto& store = list.store();
        if (ownWriteFirst)
            store->insertMessage(message("peer0", "own", 500));
        bool wasWhole = false;
        QCOMPARE(list.follow(&wasWhole), list.fromFile());
        const auto other = kit::SqliteMessageStore::open(path);
        const QList<std::pair<const char*, std::function<void()>>> changes{
            {"a conversation added", [&] { other->insertMessage(message("newcomer", "hello", 600)); }},
            {"two removed",
             [&] {
                 runOnFile(path, {"DELETE FROM conversations WHERE chatter IN ('peer1', 'peer2')",
                                  "DELETE FROM messages WHERE chatter IN ('peer1', 'peer2')"});
             }},
            {"a last message changed", [&] { other->insertReceivedMessage(message("peer3", "newer", 700)); }},
            {"read elsewhere",
             [&] {
                 runOnFile(path, {"UPDATE messages SET is_read = 1 WHERE chatter = 'peer4'",
                                  "UPDATE conversations SET unread = 0 WHERE chatter = 'peer4'"});
             }},
        };
        for (const auto& [name, change] : changes) {
            store->conversationSummaries();
            change();
            QCOMPARE(list.kept(), list.fromFile());
            QCOMPARE(list.follow(&wasWhole), list.fromFile());
            QVERIFY2(wasWhole, name);
            // This store's own write after it, told conversation by conversation.
            store->insertMessage(message("peer0", name, 800));
            QCOMPARE(list.follow(&wasWhole), list.fromFile());
            QVERIFY2(!wasWhole, name);
            QCOMPARE(list.kept(), list.fromFile());
        }
    }

    // A long flood of received messages, written in the receiving writer's batches while
    // the list and the open conversation are read between them, leaves the journal
    // bounded: its checkpoints copy it into the file and empty it as it grows, where
    // unchecked it would hold the whole flood (twice the file).
    void aLongFloodLeavesTheJournalBounded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        const auto store = kit::SqliteMessageStore::open(path);
        const QString journal = path + "-wal";
        // Each message takes a page of its own: a batch adds nearly a megabyte.
        const QString text(3000, QChar('x'));
        constexpr int batches = 100;
        qint64 peak = 0;
        for (int b = 0; b < batches; ++b) {
            QList<MessagePtr> batch;
            for (int i = 0; i < kit::ReceivedWriter::maxBatch; ++i) {
                const int n = b * kit::ReceivedWriter::maxBatch + i;
                batch << message(QString("peer%1").arg(n % 50), text, 1000 + n);
            }
            QVERIFY(!store->insertReceivedMessages(batch).contains(kit::MessageStore::Received::Failed));
            peak = std::max(peak, QFileInfo(journal).size());
            if (b % 10 == 0) {
                store->conversationSummaries();
                store->messagesBefore("peer0", 0, 20);
            }
        }
        QCOMPARE(store->unreadCount("peer7"), batches * kit::ReceivedWriter::maxBatch / 50);
        // Emptied past 16 MB when no copy is under way, it stays within a few times that
        // on a busy machine (here 18-27 MB; 158 MB unchecked).
        QVERIFY2(peak <= 4 * kit::SqliteCheckpoints::journalRestartAt,
                 qPrintable(QString("the journal reached %1 MB").arg(peak / (1024 * 1024))));
    }

    void killedWriterLeavesAConsistentStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        Child writer(path, "writer");
        QVERIFY(writer.atWork());
        writer.kill();  // mid-write

        const auto store = kit::SqliteMessageStore::open(path);
        QVERIFY(store && store->movedAsidePath().isEmpty());
        auto db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QString("ok"));
        QVERIFY(q.exec("SELECT count(*) FROM messages") && q.next());
        QVERIFY(q.value(0).toInt() > 20);
        // Every conversation's counters agree with its messages.
        QVERIFY(
            q.exec("SELECT count(*) FROM conversations c WHERE"
                   " unread != (SELECT count(*) FROM messages m WHERE m.chatter = c.chatter AND is_read = 0)"
                   " OR latest_row IS NOT (SELECT row FROM messages m WHERE m.chatter = c.chatter"
                   "                      ORDER BY time_ms DESC, seq DESC LIMIT 1)") &&
            q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.exec("SELECT count(DISTINCT chatter) FROM messages WHERE chatter NOT IN"
                       " (SELECT chatter FROM conversations)") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("check");
    }

    // A read never waits for a change being written: while the writer's batch is held
    // open (here at a message the file refuses, which the store logs), the GUI thread
    // reads at once and sees what was written before; then the rest of the batch is
    // written and read back as the very objects given.
    void readsNeverWaitForAWriteBatch()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("messages.sqlite");
        const auto store = kit::SqliteMessageStore::open(path);
        const auto kept = message("bob", "kept", 100);
        QVERIFY(store->insertMessage(kept));
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "refuser");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(
                QSqlQuery(db).exec("CREATE TRIGGER refuse BEFORE INSERT ON messages"
                                   " WHEN NEW.chatter = 'refused'"
                                   " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("refuser");
        }
        QSemaphore held;
        QSemaphore release;
        std::atomic<bool> holding{false};
        kit::Log::setSink([&](const QString& line) {
            if (line.contains("refused by the test") && !holding.exchange(true)) {
                held.release();
                release.acquire();
            }
        });
        const QList<MessagePtr> batch{message("carol", "c1", 200), message("carol", "c2", 300),
                                      message("refused", "r", 400), message("dave", "d1", 500)};
        QList<kit::MessageStore::Received> outcomes;
        std::thread writer([&] { outcomes = store->insertReceivedMessages(batch); });
        // Lets the writer go once the reads are done, or once they waited too long for it.
        QSemaphore readsDone;
        bool readsWaited = false;
        std::thread watchdog([&] {
            readsWaited =
                !held.tryAcquire(1, kt::test::kWaitMs) || !readsDone.tryAcquire(1, kt::test::kWaitMs);
            release.release();
        });
        while (!holding)
            QThread::yieldCurrentThread();

        const auto summaries = store->conversationSummaries();
        const auto records = store->conversations();
        const auto bobsPage = store->messagesBefore("bob", 0, 20);
        const auto carols = store->messagesBefore("carol", 0, 20);
        const auto c1 = store->message(batch[0]->messageId());
        const int unread = store->unreadCount("bob");
        readsDone.release();
        watchdog.join();
        writer.join();
        kit::Log::setSink(nullptr);

        QVERIFY2(!readsWaited, "the reads waited for the write batch");
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(summaries[0].latestMessage, kept);
        QCOMPARE(records.size(), 1);
        QCOMPARE(bobsPage, QList<MessagePtr>{kept});
        QVERIFY(carols.isEmpty() && !c1);
        QCOMPARE(unread, 1);

        using R = kit::MessageStore::Received;
        QCOMPARE(outcomes, QList<R>({R::Stored, R::Stored, R::Failed, R::Stored}));
        QCOMPARE(store->messagesBefore("carol", 0, 20), batch.mid(0, 2));
        QCOMPARE(store->message(batch[3]->messageId()), batch[3]);
        QCOMPARE(store->conversations().size(), 3);
    }

    void pagingAndExtWritesOffTheGuiThread()
    {
        QTemporaryDir dir;
        const auto store = kit::SqliteMessageStore::open(dir.filePath("messages.sqlite"));
        for (int i = 0; i < 50; ++i)
            store->insertMessage(message("bob", QString::number(i), i + 1));
        kit::SerialQueue queue("chat formatting");
        QList<int> pageSizes;
        int extWrites = 0;
        for (int round = 0; round < 20; ++round) {
            queue.run(
                [store] {
                    const auto page = store->messagesBefore("bob", 0, 20);
                    int stored = 0;
                    for (const auto& m : page) {
                        m->setExt({{"isPlayed", true}});
                        stored += m->updateMessageExtToDB() ? 1 : 0;
                    }
                    return std::pair(int(page.size()), stored);
                },
                this,
                [&](std::pair<int, int> r) {
                    pageSizes << r.first;
                    extWrites += r.second;
                });
            // Meanwhile the GUI thread receives and marks.
            store->insertMessage(message("bob", QString("gui %1").arg(round), 1000 + round));
            store->markAllRead("bob", round % 2 == 0);
        }
        queue.flush();
        QCOMPARE(pageSizes, QList<int>(20, 20));
        QCOMPARE(extWrites, 400);
        const auto latest = store->messagesBefore("bob", 0, 20);
        QCOMPARE(latest.last()->firstBody()->text(), QString("gui 19"));
        QCOMPARE(store->unreadCount("bob"), 70);
    }
};

KT_TEST(TestMessageStore)
#include "tst_MessageStore.moc"
