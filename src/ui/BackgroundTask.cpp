/*
 * Gives a piece of work its own thread and carries its error text back through a shared string,
 * which the worker writes before finished is handled.
 */
#include "ui/BackgroundTask.h"

#include <QThread>

#include <exception>
#include <memory>

namespace zarododi::ui {

BackgroundTasks::~BackgroundTasks()
{
    for (QThread* thread : threads_)
        thread->wait();
    qDeleteAll(threads_);
}

void BackgroundTasks::start(std::function<void()> work, std::function<void(const std::string&)> done)
{
    auto error = std::make_shared<std::string>();
    QThread* thread = QThread::create([work = std::move(work), error] {
        try {
            work();
        } catch (const std::exception& e) {
            *error = e.what();
            // An empty text means success to done, so an exception without a message needs a
            // substitute.
            if (error->empty())
                *error = "The office ended the work without a message";
        }
    });
    threads_.append(thread);
    ++active_;
    connect(thread, &QThread::finished, this, [this, thread, error, done = std::move(done)] {
        threads_.removeOne(thread);
        thread->deleteLater();
        // Lowered before done runs; if done starts new work, the count rises again and idle is
        // held back.
        --active_;
        done(*error);
        if (active_ == 0)
            emit idle();
    });
    thread->start();
}

} // namespace zarododi::ui
