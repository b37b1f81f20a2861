/*
 * Speaks HTTP over a blocking socket, with poll() supplying the timeouts. Received bytes collect
 * in m_inbox, and takeAnswer() cuts whole answers off its front, so several answers that arrive
 * together are handed out one by one by read(). Without a connection m_fd stays -1, send() fails
 * and read() gives status 0.
 */
#include "rawclient.h"

#include <QElapsedTimer>
#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawClient::RawClient(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        m_fd = fd;
    else if (fd >= 0)
        ::close(fd);
}

RawClient::~RawClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// A hangup or socket error also ends the wait with true; the recv() that follows then reports it.
bool RawClient::wait(short events, int timeoutMs)
{
    pollfd p { m_fd, events, 0 };
    return ::poll(&p, 1, timeoutMs) > 0;
}

// One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error instead of a SIGPIPE that would end the test program.
bool RawClient::send(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        const ssize_t n
            = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return m_fd >= 0;
}

bool RawClient::takeAnswer(Answer *answer)
{
    const qsizetype end = m_inbox.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray head = m_inbox.left(end);
    qsizetype length = 0;
    for (const QByteArray &line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // An interim 100 answer has no body and is dropped, so the caller sees the final one.
    if (head.startsWith("HTTP/1.1 100 ")) {
        m_inbox.remove(0, end + 4);
        return takeAnswer(answer);
    }
    if (m_inbox.size() < end + 4 + length)
        return false;
    answer->head = head;
    // The status starts after the 9 characters of "HTTP/1.1 ", so "HTTP/1.1 413 " gives 413.
    answer->status = head.mid(9, 3).toInt();
    answer->body = m_inbox.mid(end + 4, length);
    m_inbox.remove(0, end + 4 + length);
    return true;
}

RawClient::Answer RawClient::read(int timeoutMs)
{
    Answer answer;
    QElapsedTimer clock;
    clock.start();
    char buffer[16384];
    while (m_fd >= 0 && !takeAnswer(&answer)) {
        // The time left shrinks with each round, so the timeout covers the whole answer and not
        // each piece of it.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !wait(POLLIN, left))
            return {};
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        m_inbox.append(buffer, n);
    }
    return answer;
}

bool RawClient::closedWithin(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    while (m_fd >= 0) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !wait(POLLIN, left))
            return false;
        if (::recv(m_fd, buffer, sizeof buffer, 0) <= 0)
            return true;
    }
    return true;
}

RawClient::Answer RawClient::pour(const QByteArray &head, qint64 limit, bool chunked, qint64 *sent)
{
    *sent = 0;
    Answer answer;
    if (!send(head))
        return answer;
    const QByteArray block(64 * 1024, 'a');
    // A chunk is its size in hex, 10000 for 65536 bytes, then the data and a line end: 65545 bytes
    // in all. The sent count includes this framing, and no closing zero chunk is written.
    const QByteArray piece
        = chunked ? QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n" : block;
    char buffer[16384];
    qsizetype offset = 0; // into `piece`, so that chunks stay whole
    while (*sent < limit) {
        pollfd p { m_fd, POLLIN | POLLOUT, 0 };
        if (::poll(&p, 1, 5000) <= 0)
            break;
        // Reading comes before writing, so an answer sent in the middle of the body ends the pour
        // at once.
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            m_inbox.append(buffer, n);
            if (takeAnswer(&answer))
                return answer;
            continue;
        }
        // MSG_DONTWAIT keeps a server that has stopped reading from blocking this call; with no
        // room the loop goes back to poll() and can still notice an answer.
        const ssize_t n = ::send(m_fd, piece.constData() + offset, size_t(piece.size() - offset),
            MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN)
            break;
        *sent += std::max<ssize_t>(n, 0);
        // After 40000 of 65545 bytes the next send starts at 40000; a finished piece wraps to 0.
        offset = (offset + std::max<ssize_t>(n, 0)) % piece.size();
    }
    return read(2000);
}

// The extra lines are inserted as they are, so each must bring its own CRLF.
QByteArray RawClient::post(const QByteArray &path, const QByteArray &body, const QByteArray &extra)
{
    return "POST /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra
        + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
