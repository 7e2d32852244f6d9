/*
 * Keeps a process-wide list of live centres, joined in the constructor and left in the destructor
 * under one mutex, so that simulateCall can post a state to each of them.
 */
#include "kit/device/CallCenter.h"

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>

namespace kit {

namespace {

QMutex& centresLock()
{
    static QMutex lock;
    return lock;
}

QList<CallCenter*>& centres()
{
    static QList<CallCenter*> list;
    return list;
}

}  // namespace

CallCenter::CallCenter(QObject* parent) : QObject(parent)
{
    QMutexLocker lock(&centresLock());
    centres().append(this);
}

CallCenter::~CallCenter()
{
    QMutexLocker lock(&centresLock());
    centres().removeAll(this);
}

void CallCenter::simulateCall(CallState state)
{
    // Held while posting, so no listed centre can finish its destructor meanwhile; handlers run
    // later, without this lock.
    QMutexLocker lock(&centresLock());
    for (CallCenter* centre : centres())
        // Queued to the centre's own thread: it is skipped there once the centre is gone.
        QMetaObject::invokeMethod(
            centre,
            [centre, state] {
                // A copy, so a handler may replace itself while running.
                if (const Handler handler = centre->m_handler)
                    handler(state);
            },
            Qt::QueuedConnection);
}

}  // namespace kit
