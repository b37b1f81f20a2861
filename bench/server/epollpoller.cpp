/*
 * Drives HTTP/1.1 load over kept-open connections from a single thread. A timer descriptor marks
 * the steps, each step queues the requests of the members in its bucket, and consecutive members
 * share a connection. A connection carries one request at a time: the answer to the front of its
 * queue releases the next one. Latency runs from the moment of queueing, so waiting for the
 * connection is part of it. A broken connection loses its queue and is reopened after a delay.
 * start() blocks until the end, so setWarmup() must come before it.
 */
#include "epollpoller.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string_view>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// StepUs times Buckets is the period at which a member's turn comes back, so changing one means
// changing the other.
constexpr qint64 StepUs = 10'000;
constexpr int Buckets = 100; // a second of steps
constexpr qint64 ReconnectUs = 200'000;
// Connections put their index in the epoll data; the timer takes a value that no index reaches.
constexpr quint64 TimerTag = ~quint64(0);

qint64 monotonicNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::string request(std::string_view path, const QByteArray &token)
{
    std::string text = "POST /api/";
    text += path;
    text += " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        text += "Authorization: Bearer " + token.toStdString() + "\r\n";
    text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 0\r\n\r\n";
    return text;
}

/// The body length of an answer whose head is `head` (up to its blank line); 0 without one.
qint64 contentLength(std::string_view head)
{
    constexpr std::string_view Key = "content-length:";
    // Starting from the first line break skips the status line.
    for (size_t at = head.find("\r\n"); at != std::string_view::npos;
         at = head.find("\r\n", at + 2)) {
        const std::string_view rest = head.substr(at + 2);
        // The size test comes first because the view has no terminating null to stop the
        // comparison.
        if (rest.size() <= Key.size() || strncasecmp(rest.data(), Key.data(), Key.size()) != 0)
            continue;
        std::string_view value = rest.substr(Key.size());
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        qint64 length = 0;
        // Without digits from_chars leaves length at 0.
        std::from_chars(value.data(), value.data() + value.size(), length);
        return length;
    }
    return 0;
}

} // namespace

EpollPoller::EpollPoller(
    quint16 port, const QList<QByteArray> &tokens, qint64 durationMs, int perLine)
    : m_port(port)
    , m_durationMs(durationMs)
    , m_members(size_t(tokens.size()))
    , m_lines(size_t((tokens.size() + perLine - 1) / perLine))
    , m_buckets(Buckets)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Member &m = m_members[size_t(i)];
        m.requests[Duo] = request("duoaccepte", tokens[i]);
        m.requests[Heartbeat] = request("deconnexion", tokens[i]);
        m.requests[Count] = request("login/nbremessages", tokens[i]);
        m.line = int(i / perLine);
        // Spread over the second, as independent clients would be.
        m_buckets[size_t(i * Buckets / tokens.size())].push_back(int(i));
    }
}

EpollPoller::~EpollPoller()
{
    closeAll();
}

qint64 EpollPoller::nowUs() const
{
    return (monotonicNs() - m_startNs) / 1000;
}

void EpollPoller::start()
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    m_startNs = monotonicNs();
    // Absolute times: a slow step does not push the ones after it.
    const qint64 firstNs = m_startNs + StepUs * 1000;
    itimerspec every { { 0, StepUs * 1000 },
        { time_t(firstNs / 1'000'000'000), firstNs % 1'000'000'000 } };
    timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &every, nullptr);
    epoll_event timer { EPOLLIN, {} };
    timer.data.u64 = TimerTag;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_timer, &timer);
    // The connections come over the first second, as the members' requests do: thousands of
    // connects at one instant overflow the listen backlog, and a dropped SYN waits a second.
    for (size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i].reconnectAtUs = qint64(i) * 1'000'000 / qint64(m_lines.size());

    // The warm-up is added to the duration, so the measured part keeps its full length.
    const qint64 endUs = (m_warmupMs + m_durationMs) * 1000;
    bool counting = m_warmupMs == 0;
    qint64 steps = 0;
    std::array<epoll_event, 512> events;
    for (qint64 now = 0; now < endUs; now = nowUs()) {
        const int count = epoll_wait(m_epoll, events.data(), int(events.size()), 1000);
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 == TimerTag) {
                // Until it is read the timer stays readable and epoll_wait() would return at once.
                // The number read is not needed: steps are derived from the clock, so several
                // expirations in one wake lose none.
                quint64 expirations = 0;
                [[maybe_unused]] const auto got = ::read(m_timer, &expirations, sizeof expirations);
            } else {
                onEvents(int(events[i].data.u64), events[i].events);
            }
        }
        now = nowUs();
        if (!counting && now >= m_warmupMs * 1000) {
            counting = true;
            // Requests queued before this moment may still be answered after it; their tickUs,
            // compared with m_countFromUs, keeps them out of the new figures.
            m_stats = {};
            m_countFromUs = now;
        }
        // Every step whose time has come, each late by how long after its time it is served.
        for (; (steps + 1) * StepUs <= now && (steps + 1) * StepUs <= endUs; ++steps)
            serveStep(steps, now - (steps + 1) * StepUs);
        // A negative reconnectAtUs means that no connection attempt is planned.
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].reconnectAtUs >= 0 && m_lines[i].reconnectAtUs <= now)
                connectLine(int(i));
        }
    }
    closeAll();
    Q_EMIT finished();
}

// Step k is due at (k + 1) * 10 ms: when the loop wakes at 35 ms, steps 0, 1 and 2 are served in a
// row, 25, 15 and 5 ms late.
void EpollPoller::serveStep(qint64 step, qint64 lateUs)
{
    const qint64 before = m_stats.sent;
    const qint64 now = nowUs();
    // The duo watch every second, one request at a time; the heartbeat and the message count
    // every two seconds, on alternate seconds.
    for (int i : m_buckets[size_t(step % Buckets)]) {
        Member &m = m_members[size_t(i)];
        // While the previous watch is unanswered this turn is skipped, so slow answers lower the
        // duo rate; the request below is queued regardless.
        if (!m.duoInFlight) {
            m.duoInFlight = true;
            send(i, Duo, now);
        }
        send(i, m.phase++ % 2 ? Count : Heartbeat, now);
    }
    m_stats.maxLateUs = std::max(m_stats.maxLateUs, lateUs);
    // Counts requests, not steps: the ones queued by a step served more than a whole step behind.
    if (lateUs > StepUs)
        m_stats.late += m_stats.sent - before;
}

void EpollPoller::send(int member, Path path, qint64 nowUs)
{
    // Counted when queued, even if the connection is down or busy.
    ++m_stats.sent;
    Line &line = m_lines[size_t(m_members[size_t(member)].line)];
    line.queue.push_back({ member, path, nowUs });
    pump(line);
}

// Writes the front request if the line is free. It is called after each change that can free it: a
// request queued, a connection made, an answer read. The request stays at the front until its
// answer comes, because readAnswers() and fail() take its member and time from there.
void EpollPoller::pump(Line &line)
{
    if (!line.connected || line.busy || line.queue.empty())
        return;
    line.busy = true;
    const Pending &next = line.queue.front();
    const std::string &text = m_members[size_t(next.member)].requests[next.path];
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process.
    const ssize_t n = ::send(line.fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n == ssize_t(text.size()))
        return;
    if (n < 0 && errno != EAGAIN)
        fail(line, nowUs());
    else
        line.out.assign(text, size_t(std::max<ssize_t>(0, n))); // sent on EPOLLOUT
}

void EpollPoller::connectLine(int index)
{
    Line &line = m_lines[size_t(index)];
    // Cleared before the attempt, since fail() plans the next one by setting it again.
    line.reconnectAtUs = -1;
    line.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(line.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Edge-triggered: no epoll_ctl per request, EPOLLOUT only once the socket is writable again.
    epoll_event watch { EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, {} };
    watch.data.u64 = quint64(index);
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, line.fd, &watch);
    // A non-blocking connect normally gives EINPROGRESS; its outcome arrives later as an event in
    // onEvents().
    if (::connect(line.fd, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0
        && errno != EINPROGRESS)
        fail(line, nowUs());
}

void EpollPoller::fail(Line &line, qint64 nowUs)
{
    // The request on the wire and those waiting behind it are lost.
    for (const Pending &p : line.queue) {
        if (p.tickUs >= m_countFromUs)
            ++m_stats.errors;
        // Otherwise the flag would stay set and the member would never watch the duo again.
        if (p.path == Duo)
            m_members[size_t(p.member)].duoInFlight = false;
    }
    line.queue.clear();
    line.busy = line.connected = false;
    line.out.clear();
    // Half an answer from the old connection must not precede the first one of the new.
    line.inbox.clear();
    ::close(line.fd);
    line.fd = -1;
    line.reconnectAtUs = nowUs + ReconnectUs;
}

void EpollPoller::onEvents(int index, quint32 events)
{
    Line &line = m_lines[size_t(index)];
    if (line.fd < 0)
        return;
    if (events & (EPOLLERR | EPOLLHUP))
        return fail(line, nowUs());
    // The first EPOLLOUT ends the connect, and SO_ERROR tells whether it succeeded.
    if ((events & EPOLLOUT) && !line.connected) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(line.fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0)
            return fail(line, nowUs());
        line.connected = true;
        pump(line);
    } else if ((events & EPOLLOUT) && !line.out.empty()) {
        const ssize_t n = ::send(line.fd, line.out.data(), line.out.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN)
            return fail(line, nowUs());
        // On EAGAIN n is -1 and nothing is erased; the rest waits for the next EPOLLOUT.
        line.out.erase(0, size_t(std::max<ssize_t>(0, n)));
    }
    if (events & (EPOLLIN | EPOLLRDHUP))
        readAnswers(line);
}

void EpollPoller::readAnswers(Line &line)
{
    std::array<char, 16384> chunk;
    // An edge-triggered socket must be read until EAGAIN, or the bytes left would raise no new
    // event.
    for (;;) {
        const ssize_t n = ::recv(line.fd, chunk.data(), chunk.size(), 0);
        if (n > 0) {
            line.inbox.append(chunk.data(), size_t(n));
            continue;
        }
        if (n == 0 || errno != EAGAIN)
            return fail(line, nowUs()); // closed by the server
        break;
    }
    // An incomplete answer stays in the inbox for the next call. A head of 80 bytes with a content
    // length of 20 needs 80 + 4 + 20 = 104 bytes. busy also guarantees that the queue has a front.
    while (line.busy) {
        const std::string_view inbox = line.inbox;
        const size_t end = inbox.find("\r\n\r\n");
        if (end == std::string_view::npos)
            return;
        const size_t whole = end + 4 + size_t(contentLength(inbox.substr(0, end)));
        if (inbox.size() < whole)
            return;
        // Read before the erase, which moves the bytes under the view.
        const bool ok = inbox.starts_with("HTTP/1.1 200");
        line.inbox.erase(0, whole);
        const Pending done = line.queue.front();
        line.queue.pop_front();
        line.busy = false;
        if (done.tickUs >= m_countFromUs) {
            if (ok) {
                m_stats.latenciesUs.append(nowUs() - done.tickUs);
                // Appended together with the latency, so equal indexes in both lists describe the
                // same request. One queued 2.5 s after counting began gives 2.
                m_stats.sentSecond.append(qint32((done.tickUs - m_countFromUs) / 1'000'000));
            } else
                ++m_stats.errors;
        }
        if (done.path == Duo)
            m_members[size_t(done.member)].duoInFlight = false;
        // Sets busy again if another request waits, which keeps the loop going.
        pump(line);
    }
}

// Runs at the end of start() and again in the destructor. Resetting each descriptor to -1 keeps
// the second call from closing a number that has been reused since.
void EpollPoller::closeAll()
{
    for (Line &line : m_lines) {
        if (line.fd >= 0)
            ::close(line.fd);
        line.fd = -1;
    }
    if (m_timer >= 0)
        ::close(m_timer);
    if (m_epoll >= 0)
        ::close(m_epoll);
    m_timer = m_epoll = -1;
}
