#pragma once

#include <QObject>

#include <functional>
#include <string>

namespace zarododi::ui {

// Office work that is not a run (listing a library's macros, reading or writing its properties) on a thread of
// its own, so that the window keeps answering while the office opens the library. When the work is done, done is
// called on the owner's thread with the text of the error the work raised, or an empty text.
class BackgroundTasks : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundTasks(QObject* owner) : QObject(owner) {}
    // Waits for the work still in progress.
    ~BackgroundTasks() override;

    void start(std::function<void()> work, std::function<void(const std::string& error)> done);
    bool busy() const { return active_ > 0; }

signals:
    // The last piece of work has ended.
    void idle();

private:
    int active_ = 0;
    QList<class QThread*> threads_;
};

} // namespace zarododi::ui
