/*
 * Runs jobs on a fixed set of threads, each with a Worker that is opened, used and destroyed
 * there. start() must succeed before submit(), which picks a slot and posts the job to its event
 * loop, so one slot's jobs run in turn. The atomic counters bound the backlog and guide the choice
 * of slot.
 */
#include "workerpool.h"

#include <QThread>

#include <chrono>

WorkerPool::WorkerPool(QString name, int threads, int maxPending)
    : m_name(std::move(name))
    , m_maxPending(maxPending)
{
    for (int i = 0; i < threads; ++i)
        m_slots.push_back(std::make_unique<Slot>());
}

WorkerPool::~WorkerPool()
{
    for (auto &slot : m_slots) {
        // Slots that start() never reached have no thread.
        if (!slot->thread)
            continue;
        // Jobs already queued run before this call, so the pool waits for them.
        QMetaObject::invokeMethod(
            slot->worker.get(), [&slot] { slot->worker.reset(); }, Qt::BlockingQueuedConnection);
        slot->thread->quit();
        slot->thread->wait();
        delete slot->thread;
    }
}

bool WorkerPool::start(const Worker::Shared &shared, QString *error)
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot &slot = *m_slots[i];
        slot.thread = new QThread;
        slot.thread->setObjectName(QStringLiteral("%1-%2").arg(m_name).arg(i));
        slot.thread->start();
        slot.worker = std::make_unique<Worker>();
        slot.worker->moveToThread(slot.thread);
        bool ok = false;
        QMetaObject::invokeMethod(
            slot.worker.get(), [&] { ok = slot.worker->open(shared, error); },
            Qt::BlockingQueuedConnection);
        if (!ok)
            return false;
    }
    return true;
}

bool WorkerPool::submit(Job job, std::optional<size_t> affinity)
{
    // Counts first, then checks, so simultaneous callers cannot overshoot: with a maximum of 16,
    // the seventeenth sees 16, takes its count back and is refused.
    if (m_pending.fetch_add(1) >= m_maxPending) {
        m_pending.fetch_sub(1);
        return false;
    }
    Slot *least = m_slots.front().get();
    if (affinity) {
        // With 4 slots, affinities 1 and 5 share slot 1.
        least = m_slots[*affinity % m_slots.size()].get();
    } else {
        for (const auto &slot : m_slots) {
            if (slot->load.load() < least->load.load())
                least = slot.get();
        }
    }
    least->load.fetch_add(1);
    Worker *worker = least->worker.get();
    QMetaObject::invokeMethod(
        worker,
        [this, least, worker, job = std::move(job), queued = std::chrono::steady_clock::now()] {
            m_waits.observeNs(std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now() - queued)
                                  .count());
            job(worker->services());
            // Counts drop only after the job returns, so running jobs still weigh on the choice of
            // slot.
            least->load.fetch_sub(1);
            m_pending.fetch_sub(1);
        },
        Qt::QueuedConnection);
    return true;
}
