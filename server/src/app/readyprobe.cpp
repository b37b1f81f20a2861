#include "readyprobe.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int StopWaitMs = 500;

// One asker's answer, given once: by the check or by its deadline, whichever comes first. It
// is handed over on the application's thread, which outlives the probe and its askers.
struct Waiter : std::enable_shared_from_this<Waiter> {
    std::function<void(const QString &)> deliver;
    std::atomic_flag answered;
    void answer(const QString &why)
    {
        if (answered.test_and_set())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self = shared_from_this(), why] { self->deliver(why); },
            Qt::QueuedConnection);
    }
};

} // namespace

struct ReadyProbe::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<Waiter>> waiting;
    bool stop = false;
    bool stopped = false;
    std::condition_variable done;

    void run(const std::function<Check()> &makeCheck)
    {
        {
            const Check check = makeCheck();
            while (const auto batch = next())
                for (const QString why = check(); const auto &waiter : *batch)
                    waiter->answer(why);
        }
        const std::lock_guard lock(mutex);
        stopped = true;
        done.notify_all();
    }

    std::optional<std::vector<std::shared_ptr<Waiter>>> next()
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stop || !waiting.empty(); });
        if (stop)
            return std::nullopt;
        return std::exchange(waiting, {});
    }
};

ReadyProbe::ReadyProbe(std::function<Check()> makeCheck)
    : m_state(std::make_shared<State>())
{
    // The thread shares the state, so that one left hanging outlives this object safely.
    std::thread([state = m_state, makeCheck = std::move(makeCheck)] {
        state->run(makeCheck);
    }).detach();
}

ReadyProbe::~ReadyProbe()
{
    std::unique_lock lock(m_state->mutex);
    m_state->stop = true;
    m_state->wake.notify_all();
    m_state->done.wait_for(
        lock, std::chrono::milliseconds(StopWaitMs), [this] { return m_state->stopped; });
    for (const auto &waiter : m_state->waiting)
        waiter->answer(u"stopping"_s);
}

void ReadyProbe::ask(std::function<void(const QString &)> answer)
{
    const auto waiter = std::make_shared<Waiter>();
    waiter->deliver = std::move(answer);
    QTimer::singleShot(
        DeadlineMs, QCoreApplication::instance(), [waiter] { waiter->answer(u"not answering"_s); });
    {
        const std::lock_guard lock(m_state->mutex);
        // Those a hung check left waiting have had their deadline's answer.
        std::erase_if(m_state->waiting, [](const auto &w) { return w->answered.test(); });
        m_state->waiting.push_back(waiter);
    }
    m_state->wake.notify_one();
}
