#pragma once

#include <QHash>
#include <QSocketNotifier>

#include <functional>
#include <memory>

/// One thread's sockets under one epoll set, made and used on that thread, itself watched by a
/// single QSocketNotifier: Qt's plain dispatcher hands every descriptor to poll() on each wake,
/// which with thousands of keep-alive connections a thread costs the load generator more than the
/// server it measures.
class EpollSet {
public:
    using Handler = std::function<void(quint32 events)>;

    EpollSet();
    ~EpollSet();
    EpollSet(const EpollSet &) = delete;
    EpollSet &operator=(const EpollSet &) = delete;

    /// Watches `fd` for `events` (EPOLLIN, EPOLLOUT); `handler` is called on the set's thread.
    void watch(int fd, quint32 events, Handler handler);
    void change(int fd, quint32 events);
    /// Stops watching before `fd` is closed; events of this round still due to it are dropped.
    void forget(int fd);

private:
    struct Watch {
        quint32 serial;
        Handler handler;
    };
    void dispatch();

    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, Watch> m_watches;
    quint32 m_serial = 0;
};
