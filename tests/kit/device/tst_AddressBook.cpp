/*
 * Checks how address book access is asked for and answered, first with the default provider and
 * then with fakes installed through setProvider. Answers come through a callback tied to a context
 * object: after the call has returned, on the main thread, and not at all once the context is
 * destroyed. The provider is shared by the whole process, so it is put back after each test.
 */
#include "kit/device/AddressBook.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QThread>
#include <memory>

class TestAddressBook : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { kit::AddressBook::setProvider(nullptr); }

    void desktopGrantsAndHasNoContacts()
    {
        QObject context;
        std::optional<bool> granted;
        kit::AddressBook::requestAccess(&context, [&](bool g) { granted = g; });
        QVERIFY(!granted);  // never within the call
        QTRY_VERIFY(granted.has_value());
        QVERIFY(*granted);
        // An opened book without contacts is an empty list, unlike the missing value a book that
        // cannot be opened gives.
        QCOMPARE(kit::AddressBook::allPeople().value().size(), 0);
    }

    void anAnswerFromAnotherThreadArrivesOnTheMainThread_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void anAnswerFromAnotherThreadArrivesOnTheMainThread()
    {
        QFETCH(bool, granted);
        auto fake = std::make_shared<kit::FakeAddressBook>();
        fake->granted = granted;
        kit::AddressBook::setProvider(fake);
        QObject context;
        std::optional<bool> answer;
        QThread* thread = nullptr;
        kit::AddressBook::requestAccess(&context, [&](bool g) {
            answer = g;
            thread = QThread::currentThread();
        });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, granted);
        // The callback notes the thread it ran on, which must be the application object's own,
        // whichever thread the provider answered from.
        QCOMPARE(thread, QCoreApplication::instance()->thread());
        QCOMPARE(fake->accessRequests, 1);
    }

    void anAnswerForAGoneCallerIsDropped()
    {
        kit::AddressBook::setProvider(std::make_shared<kit::FakeAddressBook>());
        auto context = std::make_unique<QObject>();
        bool heard = false;
        kit::AddressBook::requestAccess(context.get(), [&](bool) { heard = true; });
        // The context goes before any event has been processed, so the answer is still outstanding
        // at this point.
        context.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!heard);
    }

    void aBookThatCannotBeOpenedGivesNothing()
    {
        auto fake = std::make_shared<kit::FakeAddressBook>();
        fake->people = std::nullopt;
        kit::AddressBook::setProvider(fake);
        QVERIFY(!kit::AddressBook::allPeople().has_value());
        // The test and the provider share this object, so the change shows on the next allPeople()
        // call without installing it again. The phone number comes back with its dashes.
        fake->people = QList<kit::AddressBookPerson>{{"三", "张", {"138-0013-8000"}}};
        QCOMPARE(kit::AddressBook::allPeople()->first().phones, QStringList{"138-0013-8000"});
    }
};

KT_TEST(TestAddressBook)
#include "tst_AddressBook.moc"
