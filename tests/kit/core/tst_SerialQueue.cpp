/*
 * Runs jobs one after another on a worker thread and hands their results to completions on the GUI
 * thread. The tests check order and threads, then the cases where a completion must be dropped:
 * its context was deleted or the queue was destroyed. flush() waits for the queued jobs and
 * delivers their completions without an event loop.
 */
#include "kit/core/SerialQueue.h"
#include "support/TestRegistry.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

class TestSerialQueue : public QObject {
    Q_OBJECT
private slots:
    void runsInOrderOffTheGuiThreadAndAnswersOnIt()
    {
        kit::SerialQueue queue("codec");
        QObject context;
        QList<int> ran;  // touched by the worker only, one job at a time
        QList<int> answered;
        bool workOnGui = false;
        bool doneOffGui = false;
        QThread* gui = QThread::currentThread();
        for (int i = 0; i < 50; ++i) {
            // The job number is captured by value because the loop moves on before the worker gets
            // to it.
            queue.run(
                [&, i] {
                    workOnGui = workOnGui || QThread::currentThread() == gui;
                    ran << i;
                    return i * 10;
                },
                &context,
                [&](int result) {
                    doneOffGui = doneOffGui || QThread::currentThread() != gui;
                    answered << result;
                });
        }
        // Completions need a running event loop, which this wait supplies. The shared flags and
        // lists are read after the last answer has arrived.
        QTRY_COMPARE(answered.size(), 50);
        QVERIFY(!workOnGui);
        QVERIFY(!doneOffGui);
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(ran[i], i);
            // Job 7, for example, must be the eighth to run and the eighth to answer, with 70.
            QCOMPARE(answered[i], i * 10);
        }
    }

    void completionIsDroppedWhenItsContextIsGone()
    {
        kit::SerialQueue queue;
        QSemaphore started, release;
        auto* screen = new QObject;
        QObject survivor;
        bool screenAnswered = false;
        bool survivorAnswered = false;
        queue.run(
            [&] {
                started.release();
                release.acquire();  // the screen closes while the job runs
                return QString("decoded");
            },
            screen, [&](const QString&) { screenAnswered = true; });
        queue.run([] {}, &survivor, [&] { survivorAnswered = true; });
        // Waits until the first job is really running, so the screen is deleted in the middle of
        // it and not before it starts.
        started.acquire();
        delete screen;
        release.release();
        queue.flush();
        QVERIFY(!screenAnswered);
        // The dropped completion must not hold up the one queued behind it.
        QVERIFY(survivorAnswered);
    }

    void flushDeliversNowAndMoveOnlyResultsPass()
    {
        kit::SerialQueue queue;
        std::unique_ptr<int> got;
        // A null context is allowed, and the completion still runs. A unique_ptr cannot be copied,
        // so the result has to be moved all the way.
        queue.run([] { return std::make_unique<int>(7); }, nullptr,
                  [&](std::unique_ptr<int> v) { got = std::move(v); });
        queue.flush();
        QVERIFY(got);
        QCOMPARE(*got, 7);
    }

    void destroyingTheQueueDropsUndeliveredCompletions()
    {
        QObject context;
        bool answered = false;
        bool ran = false;
        {
            kit::SerialQueue queue;
            queue.run([&] { ran = true; }, &context, [&] { answered = true; });
        }
        // The job itself is not discarded: it has run by the time the destructor is done.
        QVERIFY(ran);
        QCoreApplication::processEvents();
        // The context is still alive, so the destroyed queue is the reason for the silence.
        QVERIFY(!answered);
    }
};

KT_TEST(TestSerialQueue)
#include "tst_SerialQueue.moc"
