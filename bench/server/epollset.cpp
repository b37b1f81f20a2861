/*
 * Routes socket events to handlers through one epoll descriptor, which a Qt notifier watches in
 * turn. When the notifier fires, a batch of ready events is fetched and matched to the registered
 * watches by descriptor and serial.
 */
#include "epollset.h"

#include <array>
#include <sys/epoll.h>
#include <unistd.h>

namespace {

// The serial tells an event due to a descriptor closed and opened again in one round.
quint64 tag(int fd, quint32 serial)
{
    // Serial in the high half, descriptor in the low: serial 2 with descriptor 5 gives
    // 0x0000000200000005.
    return quint64(serial) << 32 | quint32(fd);
}

} // namespace

EpollSet::EpollSet()
    : m_fd(epoll_create1(EPOLL_CLOEXEC))
{
    Q_ASSERT(m_fd >= 0);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(
        m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { dispatch(); });
}

EpollSet::~EpollSet()
{
    // The notifier goes first so that it never watches a closed descriptor.
    m_notifier.reset();
    ::close(m_fd);
}

void EpollSet::watch(int fd, quint32 events, Handler handler)
{
    const quint32 serial = ++m_serial;
    m_watches.insert(fd, { serial, std::move(handler) });
    epoll_event event { events, {} };
    event.data.u64 = tag(fd, serial);
    epoll_ctl(m_fd, EPOLL_CTL_ADD, fd, &event);
}

void EpollSet::change(int fd, quint32 events)
{
    const auto it = m_watches.constFind(fd);
    if (it == m_watches.cend())
        return;
    epoll_event event { events, {} };
    // The serial is kept, so events already fetched for this watch still match.
    event.data.u64 = tag(fd, it->serial);
    epoll_ctl(m_fd, EPOLL_CTL_MOD, fd, &event);
}

void EpollSet::forget(int fd)
{
    if (m_watches.remove(fd))
        epoll_ctl(m_fd, EPOLL_CTL_DEL, fd, nullptr);
}

void EpollSet::dispatch()
{
    std::array<epoll_event, 256> events;
    // The zero timeout never blocks the event loop. Beyond 256 events, the rest stay ready and
    // wake the notifier again.
    const int count = epoll_wait(m_fd, events.data(), int(events.size()), 0);
    for (int i = 0; i < count; ++i) {
        const int fd = int(quint32(events[i].data.u64));
        const auto it = m_watches.constFind(fd);
        if (it == m_watches.cend() || it->serial != quint32(events[i].data.u64 >> 32))
            continue;
        // A copy: the handler may forget its descriptor, or watch a new one.
        const Handler handler = it->handler;
        handler(events[i].events);
    }
}
