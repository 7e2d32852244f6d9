#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "kit/core/UserDefaults.h"
#include "support/AppFixture.h"
#include "support/TestRegistry.h"

#include <QJsonObject>
#include <QTest>

class TestKTChatMemento : public QObject {
    Q_OBJECT
    std::unique_ptr<kt::test::AppFixture> m_app;

private slots:
    void init() { m_app = std::make_unique<kt::test::AppFixture>(); }
    void cleanup() { m_app.reset(); }

    // Leaving chat A with text and chat B with an empty input keeps A's draft; sending in
    // B removes only B's; everything survives a new read of the defaults file.
    void draftsPerChatter()
    {
        QVERIFY(KTChatMemento::draftForChatter("kt_a").isEmpty());
        KTChatMemento::setDraft(QStringLiteral("你好 😊"), "kt_a");
        KTChatMemento::setDraft(QStringLiteral("later"), "kt_b");
        KTChatMemento::setDraft(QString(), "kt_c");  // an empty input stores nothing
        QCOMPARE(KTChatMemento::draftForChatter("kt_a"), QStringLiteral("你好 😊"));

        KTChatMemento::setDraft(QString(), "kt_b");  // typed, then deleted it all
        QVERIFY(KTChatMemento::draftForChatter("kt_b").isEmpty());
        KTChatMemento::removeDraft("kt_nobody");

        kit::UserDefaults::standard().reset();
        const QJsonObject stored = kit::UserDefaults::standard().object(kKTChatMementoKey).toObject();
        QCOMPARE(stored, (QJsonObject{{"kt_a", QStringLiteral("你好 😊")}}));
        QCOMPARE(KTChatMemento::draftForChatter("kt_a"), QStringLiteral("你好 😊"));

        KTChatMemento::setDraft(QStringLiteral("x"), "kt_b");
        KTChatMemento::removeDraft("kt_b");  // the text was sent
        QCOMPARE(KTChatMemento::draftForChatter("kt_a"), QStringLiteral("你好 😊"));
        QVERIFY(KTChatMemento::draftForChatter("kt_b").isEmpty());
    }

    // A value under the key that is not a dictionary reads as no drafts.
    void foreignValueReadsAsNone()
    {
        kit::UserDefaults::standard().set(QStringLiteral("junk"), kKTChatMementoKey);
        QVERIFY(KTChatMemento::draftForChatter("kt_a").isEmpty());
        KTChatMemento::setDraft(QStringLiteral("hi"), "kt_a");
        QCOMPARE(KTChatMemento::draftForChatter("kt_a"), QStringLiteral("hi"));
    }
};

KT_TEST(TestKTChatMemento)
#include "tst_KTChatMemento.moc"
