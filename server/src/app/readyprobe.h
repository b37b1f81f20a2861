#pragma once

#include <QString>

#include <functional>
#include <memory>

/// Runs the readiness checks on a thread of their own, so that a store that hangs stalls neither
/// the caller's loop nor an answer past DeadlineMs. One check at a time: askers that come while
/// one runs wait for the next.
class ReadyProbe {
public:
    /// Empty when ready, else why not. Runs on the probe's thread only.
    using Check = std::function<QString()>;
    static constexpr int DeadlineMs = 1000;

    /// `makeCheck` runs first on the probe's thread; what it returns (and holds: connections)
    /// lives and dies there.
    explicit ReadyProbe(std::function<Check()> makeCheck);
    /// Waits briefly for a check that hangs, then leaves its thread behind.
    ~ReadyProbe();
    ReadyProbe(const ReadyProbe &) = delete;
    ReadyProbe &operator=(const ReadyProbe &) = delete;

    /// Gives `answer` the next check's result, or "not answering" when that takes longer than
    /// DeadlineMs: once, on the application's thread, from which this is called.
    void ask(std::function<void(const QString &)> answer);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
