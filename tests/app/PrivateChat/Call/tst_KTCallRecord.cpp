#include "PrivateChat/SubClass/Call/KTCallRecord.h"
#include "kit/core/NotificationCenter.h"
#include "kit/messaging/Message.h"
#include "kit/messaging/MessageBody.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QTest>

using Reason = kit::CallStatusChangedReason;

class TestKTCallRecord : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> app;
    QList<kit::MessagePtr> posted;

private slots:
    void init()
    {
        app = std::make_unique<kt::test::AppFixture>();
        posted.clear();
        kit::NotificationCenter::defaultCenter().addObserver(
            this, kInsertCallMessageNotification, [this](const kit::Notification& n) {
                posted << n.userInfo.value(kCallMessageKey).value<kit::MessagePtr>();
            });
    }
    void cleanup()
    {
        kit::NotificationCenter::defaultCenter().removeObserver(this);
        app.reset();
    }

    // A call that was never talked through is named by what ended it; one that was, is over.
    void endedKeys_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("key");
        QTest::newRow("hung up unanswered") << int(Reason::Hangup) << 0 << "call.cancel";
        QTest::newRow("rejected") << int(Reason::Reject) << 0 << "call.rejected";
        QTest::newRow("busy") << int(Reason::Busy) << 0 << "call.in";
        QTest::newRow("no response") << int(Reason::NoResponse) << 0 << "call.over";
        QTest::newRow("no reason") << int(Reason::Null) << 0 << "call.over";
        QTest::newRow("hung up after a second") << int(Reason::Hangup) << 1 << "call.over";
        QTest::newRow("rejected after a minute") << int(Reason::Reject) << 60 << "call.over";
    }
    void endedKeys()
    {
        QFETCH(int, reason);
        QFETCH(int, seconds);
        QFETCH(QString, key);
        QCOMPARE(QString::fromLatin1(KTCallRecord::endedKey(Reason(reason), seconds)), key);
    }

    void oneRecordAPeerReadsAsDelivered()
    {
        KTCallRecord record(QStringLiteral("kt_bob"));
        QVERIFY(!record.isWritten());
        record.insert(QStringLiteral("call.failed"));
        record.insert(QStringLiteral("call.over"));
        QVERIFY(record.isWritten());
        QCOMPARE(posted.size(), 1);
        const kit::MessagePtr& message = posted.first();
        QCOMPARE(message->to(), QStringLiteral("kt_bob"));
        QCOMPARE(message->firstBody()->text(), QStringLiteral("call.failed"));
        QVERIFY(message->isRead());
        QCOMPARE(message->deliveryState(), kit::MessageDeliveryState::Delivered);
    }
};

KT_TEST(TestKTCallRecord)
#include "tst_KTCallRecord.moc"
