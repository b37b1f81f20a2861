#pragma once

#include "metrics/registry.h"
#include "worker.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

/// A few threads of their own, each with its database connection and an event loop, for work
/// that must not hold up the polls on the serving threads: sign-ins, writes, uploads. A job goes
/// to the least busy thread; past `maxPending` jobs, new ones are refused.
class WorkerPool {
public:
    WorkerPool(QString name, int threads, int maxPending);
    ~WorkerPool();

    bool start(const Worker::Shared &shared, QString *error);
    using Job = std::function<void(Services &)>;
    /// False when the pool is full; the job is then not run. Jobs given the same `affinity`
    /// run on one thread, in the order submitted; others go to the least loaded thread.
    bool submit(Job job, std::optional<size_t> affinity = std::nullopt);
    const QString &name() const { return m_name; }
    /// Jobs taken and not yet done, those running included.
    int pending() const { return m_pending.load(std::memory_order_relaxed); }
    /// How long jobs waited for a thread.
    const Histogram &waits() const { return m_waits; }

private:
    struct Slot {
        QThread *thread = nullptr;
        std::unique_ptr<Worker> worker;
        std::atomic<int> load = 0;
    };
    QString m_name;
    int m_maxPending;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::atomic<int> m_pending = 0;
    Histogram m_waits;
};
