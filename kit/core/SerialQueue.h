#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QThreadPool;

// Background work, one job at a time and in the order submitted, on a worker
// thread of its own. A job's result comes back to the GUI thread and is handed to
// its completion there, unless the completion's context object is gone by then.
// Jobs must not touch widgets or other GUI-thread objects: they get their inputs
// by value and give back a value.
namespace kit {

class SerialQueue {
public:
    // Make it on the GUI thread: completions are delivered on the thread that made it.
    explicit SerialQueue(const QString& name = QString());
    // Waits for the job that is running (queued jobs are still run); their
    // completions are dropped.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // work() runs on the worker; done(result) runs on the GUI thread afterwards.
    template <typename Work, typename Done>
    void run(Work work, QObject* context, Done done)
    {
        using Result = std::invoke_result_t<Work>;
        if constexpr (std::is_void_v<Result>) {
            submit(std::move(work), context, [done = std::move(done)]() mutable { done(); });
        } else {
            auto result = std::make_shared<std::optional<Result>>();
            submit([work = std::move(work), result]() mutable { result->emplace(work()); }, context,
                   [done = std::move(done), result]() mutable { done(std::move(**result)); });
        }
    }
    // Work with no completion.
    void run(std::function<void()> work);

    // Blocks until every submitted job has run, then delivers their completions.
    // For tests and for shutdown paths that need the results now.
    void flush();

private:
    void submit(std::function<void()> work, QObject* context, std::function<void()> done);

    QThreadPool* m_pool;
    // Lives on the GUI thread; completions are posted to it, so they die with the queue.
    QObject* m_receiver;
};

}  // namespace kit
