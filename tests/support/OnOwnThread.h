#pragma once

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

namespace kt::test {

// An object made, used and destroyed on a thread of its own, so that it goes on working
// while the test's thread is held: a stand-in server sending a flood while the client's
// GUI thread takes nothing. run() calls fn there and waits for it.
template <class T>
class OnOwnThread {
public:
    OnOwnThread() : m_anchor(new QObject)
    {
        m_anchor->moveToThread(&m_thread);
        m_thread.start();
        run([this](T&) {});
    }
    ~OnOwnThread()
    {
        QMetaObject::invokeMethod(
            m_anchor,
            [this] {
                m_object.reset();
                m_anchor->deleteLater();  // with the thread's end
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    OnOwnThread(const OnOwnThread&) = delete;
    OnOwnThread& operator=(const OnOwnThread&) = delete;

    void run(const std::function<void(T&)>& fn)
    {
        QMetaObject::invokeMethod(
            m_anchor,
            [this, &fn] {
                if (!m_object)
                    m_object = std::make_unique<T>();
                fn(*m_object);
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject* m_anchor;
    std::unique_ptr<T> m_object;
};

}  // namespace kt::test
