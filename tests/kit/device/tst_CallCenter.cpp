#include "kit/device/CallCenter.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <QThread>

using State = kit::CallCenter::CallState;

class TestCallCenter : public QObject {
    Q_OBJECT
private slots:
    // Reports arrive on the GUI thread, from whatever thread the phone used, and never at
    // a centre that is gone.
    void reportsOnTheGuiThreadToLiveCentres()
    {
        QList<State> heard;
        QThread* heardOn = nullptr;
        kit::CallCenter centre;
        centre.setCallEventHandler([&](State s) {
            heard << s;
            heardOn = QThread::currentThread();
        });
        int gone = 0;
        auto* leaving = new kit::CallCenter;
        leaving->setCallEventHandler([&](State) { ++gone; });

        std::unique_ptr<QThread> phone(QThread::create([] {
            kit::CallCenter::simulateCall(State::Incoming);
            kit::CallCenter::simulateCall(State::Disconnected);
        }));
        phone->start();
        phone->wait();
        delete leaving;
        QVERIFY(heard.isEmpty());  // not inside the phone's thread
        QCoreApplication::processEvents();
        QCOMPARE(heard, (QList<State>{State::Incoming, State::Disconnected}));
        QCOMPARE(heardOn, QThread::currentThread());
        QCOMPARE(gone, 0);
    }
};

KT_TEST(TestCallCenter)
#include "tst_CallCenter.moc"
