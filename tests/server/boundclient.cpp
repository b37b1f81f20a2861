/*
 * Sends prepared HTTP requests from a chosen local address and collects the answers. burst()
 * starts all connections before it waits, then gathers bytes per socket until parsed() finds a
 * whole answer in each buffer. post() is a burst of one, built by formPost().
 */
#include "boundclient.h"

#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The status line has no colon and is passed over; trimming also removes the carriage return that
// splitting at newlines leaves behind. The first match wins.
QByteArray headerOf(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The answer once the buffer holds all of it.
std::optional<HttpReply> parsed(const QByteArray &buffer)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QByteArray head = buffer.left(end);
    // A missing length counts as 0, so such an answer is complete with an empty body. With a head
    // of 100 bytes and a length of 20, the buffer must hold 124.
    const qsizetype length = headerOf(head, "content-length").toLongLong();
    if (buffer.size() < end + 4 + length)
        return std::nullopt;
    return HttpReply { head.split(' ').value(1).toInt(), buffer.mid(end + 4, length),
        headerOf(head, "content-type"), headerOf(head, "cache-control"),
        headerOf(head, "retry-after") };
}

} // namespace

namespace BoundClient {

QByteArray formPost(const QString &path, const Fields &fields, quint16 port)
{
    // Encoding keeps separators inside a value apart from the real ones: a = x&y and b = 1 become
    // a=x%26y&b=1.
    QByteArray body;
    for (const auto &[key, value] : fields)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(key) + '='
            + QUrl::toPercentEncoding(value);
    return "POST /api/" + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QList<HttpReply> burst(quint16 port, const QHostAddress &from, const QList<QByteArray> &requests)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (const QByteArray &request : requests) {
        auto socket = std::make_unique<QTcpSocket>();
        if (!socket->bind(from))
            qFatal("cannot bind to %s", qPrintable(from.toString()));
        socket->connectToHost(QHostAddress::LocalHost, port);
        // The socket buffers this until it is connected, which happens once qWaitFor() runs the
        // event loop.
        socket->write(request);
        sockets.push_back(std::move(socket));
    }
    QList<HttpReply> replies(requests.size());
    QList<QByteArray> buffers(requests.size());
    const auto allAnswered = [&] {
        bool all = true;
        for (size_t i = 0; i < sockets.size(); ++i) {
            buffers[i] += sockets[i]->readAll();
            if (replies[i].status == 0)
                if (const auto reply = parsed(buffers[i]))
                    replies[i] = *reply;
            all = all && replies[i].status != 0;
        }
        return all;
    };
    // On timeout the unanswered requests keep status 0; replies stay in the order of the requests.
    if (!QTest::qWaitFor(allAnswered, 60'000))
        qWarning("some requests of the burst got no answer");
    return replies;
}

HttpReply post(quint16 port, const QHostAddress &from, const QString &path, const Fields &fields)
{
    return burst(port, from, { formPost(path, fields, port) }).first();
}

} // namespace BoundClient
