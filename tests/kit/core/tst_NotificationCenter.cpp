/*
 * Tests a process-wide notification centre that calls handlers registered under a name, optionally
 * limited to one sender. A plain observer is called inside post(); a block observer may ask for
 * delivery on the next turn of the event loop instead. Several tests remove or delete observers
 * before, during or after a post, since a handler must not run for an observer that is gone. The
 * handlers refer to local variables, so cleanup() clears the centre after each test.
 */
#include "kit/core/NotificationCenter.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

namespace {
const QString kName = QStringLiteral("kKTAuth2InternetNotification");
}

class TestNotificationCenter : public QObject {
    Q_OBJECT
    kit::NotificationCenter& center() { return kit::NotificationCenter::defaultCenter(); }

private slots:
    void cleanup() { center().removeAllObservers(); }

    void postIsSynchronousAndFiltersBySender()
    {
        QObject observer, sender, other;
        QStringList seen;
        // No sender is given, so this handler hears posts from everyone, including those without a
        // sender.
        center().addObserver(&observer, kName, [&](const kit::Notification& n) {
            seen << "any:" + n.userInfo.value("kKTAuth2InternetSuccess").toString();
        });
        // The last argument limits this handler to posts whose object is that very sender.
        center().addObserver(
            &observer, kName,
            [&](const kit::Notification& n) { seen << (n.object == &sender ? "sender" : "?"); }, &sender);
        center().addObserver(&observer, "otherName", [&](const kit::Notification&) { seen << "other"; });

        center().post(kName, &sender, {{"kKTAuth2InternetSuccess", "1"}});
        // Handlers run in the order they were registered, and have finished when post() returns.
        QCOMPARE(seen, QStringList({"any:1", "sender"}));
        center().post(kName, &other);
        center().post(kName);
        // The later posts carry no user info, so the looked-up value is empty and just "any:" is
        // added. The filtered handler stays silent for the other sender and for none.
        QCOMPARE(seen, QStringList({"any:1", "sender", "any:", "any:"}));
    }

    void removeObserverByNameOrAll()
    {
        QObject observer;
        int a = 0, b = 0;
        center().addObserver(&observer, "a", [&](const kit::Notification&) { ++a; });
        center().addObserver(&observer, "b", [&](const kit::Notification&) { ++b; });
        // With a name, only that registration goes; the one for "b" stays.
        center().removeObserver(&observer, "a");
        center().post("a");
        center().post("b");
        QCOMPARE(a, 0);
        QCOMPARE(b, 1);
        center().addObserver(&observer, "a", [&](const kit::Notification&) { ++a; });
        // Without a name, the observer loses its registrations under both names.
        center().removeObserver(&observer);
        center().post("a");
        center().post("b");
        // b was counted once before the removal and a not at all, so the sum stays 1.
        QCOMPARE(a + b, 1);
    }

    void destroyedObserverIsRemoved()
    {
        int calls = 0;
        {
            // The observer leaves scope without unregistering, so the centre has to notice its
            // destruction by itself.
            QObject observer;
            center().addObserver(&observer, kName, [&](const kit::Notification&) { ++calls; });
        }
        center().post(kName);
        QCOMPARE(calls, 0);
    }

    // A handler that closes another screen (deleting its observer) or unregisters a
    // later observer must not see that observer called afterwards in the same post.
    void observerRemovedOrDestroyedDuringPostIsNotCalled()
    {
        auto* doomed = new QObject;
        QObject removed, first;
        QStringList seen;
        // Registered first and so called first, which puts the removals ahead of the two handlers
        // they concern.
        center().addObserver(&first, kName, [&](const kit::Notification&) {
            seen << "first";
            delete doomed;
            center().removeObserver(&removed);
            // Added during the post: waits for the next one.
            center().addObserver(&first, kName, [&](const kit::Notification&) { seen << "late"; });
        });
        // Its observer is already deleted when the running post would get here.
        center().addObserver(doomed, kName, [&](const kit::Notification&) { seen << "doomed"; });
        center().addObserver(&removed, kName, [&](const kit::Notification&) { seen << "removed"; });
        center().post(kName);
        QCOMPARE(seen, QStringList({"first"}));
    }

    void observerRemovingItselfDuringPost()
    {
        QObject observer;
        int calls = 0;
        // The registration is removed while its own handler is still running, and the call must
        // finish normally.
        center().addObserver(&observer, kName, [&](const kit::Notification&) {
            ++calls;
            center().removeObserver(&observer);
        });
        center().post(kName);
        center().post(kName);
        QCOMPARE(calls, 1);
    }

    void blockObserverOnMainQueueRunsOnNextTurn()
    {
        auto* screen = new QObject;
        int calls = 0;
        // The true asks for delivery through the event loop. The screen passed last is the
        // context, and its deletion cancels what is still queued.
        center().addObserverForName(
            kit::UIKeyboardWillShowNotification, nullptr, true,
            [&](const kit::Notification& n) {
                // On failure QCOMPARE leaves just this lambda, before the count goes up.
                QCOMPARE(n.userInfo.value(kit::UIKeyboardHeightKey).toDouble(), 216.0);
                ++calls;
            },
            screen);
        center().post(kit::UIKeyboardWillShowNotification, nullptr, {{kit::UIKeyboardHeightKey, 216.0}});
        QCOMPARE(calls, 0);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);

        // The screen is gone before the queued delivery: nothing runs.
        center().post(kit::UIKeyboardWillShowNotification, nullptr, {{kit::UIKeyboardHeightKey, 216.0}});
        // The notification is queued but not yet delivered, so the count must stay at 1.
        delete screen;
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }

    void blockObserverTokenRemoval()
    {
        int calls = 0;
        // With false the handler runs inside post(). No context is given, so the returned object
        // is the handle for removing it.
        QObject* token =
            center().addObserverForName(kName, nullptr, false, [&](const kit::Notification&) { ++calls; });
        center().post(kName);
        QCOMPARE(calls, 1);
        // The pointer is taken before the removal and turns null once the token is really deleted.
        QPointer<QObject> guard(token);
        center().removeObserver(token);
        center().post(kName);
        QCOMPARE(calls, 1);
        // A deferred delete waits for an event loop, and none runs in a test function, so the
        // pending deletions are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }
};

KT_TEST(TestNotificationCenter)
#include "tst_NotificationCenter.moc"
