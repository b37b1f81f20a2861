// The transport's body limit bounds the client's memory, whatever the server sends. A test
// program of its own, so that its peak memory is the transport's alone.
#include "app/httptransport.h"
#include "app/ops/mail.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 HugeBytes = qint64(4) * 1024 * 1024 * 1024;
constexpr qint64 Limit = qint64(4) * 1024 * 1024;
constexpr qint64 MiB = 1024 * 1024;

/// One answer of HugeBytes on one connection, from a thread of blocking writes, so that the
/// server side holds one chunk at a time; stops when the client goes away.
class HugeAnswerServer {
public:
    explicit HugeAnswerServer(bool chunked)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_listener, 1) != 0)
            qFatal("the test server could not listen on loopback");
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, chunked] { serve(chunked); });
    }
    ~HugeAnswerServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/api/"_s.arg(m_port)); }
    qint64 sent() const { return m_sent; }

private:
    void serve(bool chunked)
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        const QByteArray head = chunked
            ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
              "Transfer-Encoding: chunked\r\n\r\n"_ba
            : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(HugeBytes) + "\r\n\r\n";
        const QByteArray data(64 * 1024, 'x');
        const QByteArray chunk
            = chunked ? QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n" : data;
        bool open = write(client, head);
        for (qint64 body = 0; open && body < HugeBytes; body += data.size())
            open = write(client, chunk);
        ::close(client);
    }
    bool write(int client, const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n
                = ::send(client, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
            m_sent += n;
        }
        return true;
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent = 0;
    std::thread m_thread;
};

// The process's peak resident memory since the last reset, in bytes.
qint64 statusBytes(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

qint64 peakResident()
{
    return statusBytes("VmHWM:");
}

qint64 resident()
{
    return statusBytes("VmRSS:");
}

void resetPeakResident()
{
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace

class TestBodyLimit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hugeAnswerFailsWithinBoundedMemory_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("busy");
        QTest::newRow("chunked") << true << false;
        QTest::newRow("chunked, busy client") << true << true;
        QTest::newRow("declared length") << false << false;
    }
    void hugeAnswerFailsWithinBoundedMemory()
    {
        QFETCH(bool, chunked);
        QFETCH(bool, busy);
        HugeAnswerServer server(chunked);
        // A client that spends most of its time elsewhere, as one drawing its screens does.
        QTimer work;
        QObject::connect(&work, &QTimer::timeout, [] { QThread::msleep(40); });
        if (busy)
            work.start(50);
        HttpTransport transport(server.base(), { 120'000, 60'000, Limit });
        resetPeakResident();
        // What the answer costs the client, over what the process holds before it (the
        // libraries a client links weigh alike whatever it receives).
        const qint64 before = resident();
        Reply *reply = transport.send(ops::recupmessage().request);
        QSignalSpy failed(reply, &Reply::failed);
        QSignalSpy finished(reply, &Reply::finished);
        QVERIFY(failed.wait(120'000));
        QCOMPARE_EQ(failed.first().first().value<Failure>().kind, Failure::Malformed);
        work.stop();
        delete reply;
        // Whatever was on its way to the client by then is gone with the reply.
        QTest::qWait(200);
        QVERIFY(finished.isEmpty());
        const qint64 peak = peakResident();
        qInfo("resident %.1f MiB before, peak %.1f MiB; the server sent %.1f MiB before the "
              "client left",
            double(before) / MiB, double(peak) / MiB, double(server.sent()) / MiB);
        QCOMPARE_GT(before, 0);
        QCOMPARE_LT(peak - before, 50 * MiB);
        QCOMPARE_LT(server.sent(), 64 * MiB);
    }
};

QTEST_GUILESS_MAIN(TestBodyLimit)
#include "tst_bodylimit.moc"
