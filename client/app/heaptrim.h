#pragma once

#include <QObject>

#include <functional>

class Timer;

/// Gives the heap's free pages back to the system once the interface has been at rest for a
/// while: building a screen and drawing its first frames (the render thread's pipelines and
/// glyphs included) leaves freed memory in the allocator's arenas that it does not return.
class HeapTrim : public QObject {
    Q_OBJECT
public:
    static constexpr int RestMs = 1500;

    explicit HeapTrim(QObject *parent = nullptr);

    /// What gives the memory back: by default the C library's own call, where it has one.
    void setRelease(std::function<void()> release) { m_release = std::move(release); }

    /// Something was built or drawn: the release waits for RestMs without another call.
    void schedule();

private:
    std::function<void()> m_release;
    Timer *m_rest = nullptr; ///< made with the first call, from the environment's scheduler
};
