// A file answer goes to the file asked, under its own bound, and replaces that file only once
// it has come whole.
#include "app/httptransport.h"
#include "app/ops/account.h"
#include "app/ops/safety.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sends requests through the real HttpTransport to a small local HTTP server, then checks both how
// the reply ended and what is on disk. Each test sets up a FileServer with a status and a size,
// and passes it with a Request to run(), which waits for the reply and condenses it into an
// Outcome. Server and client share one thread, so the server only answers while run() waits in the
// event loop. Before each test and each data row, init() puts a file holding "earlier" at the
// target, so a kept file, a replaced one and a removed one can be told apart.
constexpr qint64 MiB = 1024 * 1024;

/// Answers every request with one status and a body of `size` bytes, with or without its length.
class FileServer : public QTcpServer {
public:
    FileServer(int status, qint64 size, bool withLength)
    {
        connect(this, &QTcpServer::newConnection, this, [=, this] {
            // One newConnection signal may stand for several waiting connections, hence the loop.
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [=] {
                    if (!socket->readAll().contains("\r\n\r\n")
                        || socket->property("sent").toBool())
                        return;
                    // Marked before answering, so that more input on the same socket does not
                    // bring a second answer.
                    socket->setProperty("sent", true);
                    answer(socket, status, size, withLength);
                });
        });
        // Port 0 lets the system choose a free port, which base() reads back; a fixed one could
        // already be taken.
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl base() const { return QUrl(u"http://127.0.0.1:%1/api/"_s.arg(serverPort())); }
    // The letters a to w repeat every 23 bytes, a length that does not divide the usual block
    // sizes. If one MiB went missing, what follows would be 6 letters off (1048576 = 23 * 45590 +
    // 6), so the comparison would fail even before the end.
    static QByteArray body(qint64 size)
    {
        QByteArray out(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            out[i] = char('a' + i % 23);
        return out;
    }

private:
    static void answer(QTcpSocket *socket, int status, qint64 size, bool withLength)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status)
            + " X\r\nContent-Type: application/zip\r\nConnection: close\r\n";
        // Without the length, only the closing of the connection marks the end of the body.
        if (withLength)
            head += "Content-Length: " + QByteArray::number(size) + "\r\n";
        socket->write(head + "\r\n" + body(size));
        // Closes only after the bytes still waiting have been written, so a large body is not cut
        // short.
        socket->disconnectFromHost();
    }
};

// `body` counts only when `finished` is true, `failure` only when it is false.
struct Outcome {
    bool finished = false;
    QByteArray body;
    Failure failure;
};

Outcome run(const FileServer &server, const Request &request)
{
    HttpTransport transport(server.base());
    Reply *reply = transport.send(request);
    QSignalSpy finished(reply, &Reply::finished);
    QSignalSpy failed(reply, &Reply::failed);
    // A reply that gives neither signal within 10 s is reported as a Deadline failure, which no
    // test here expects.
    if (!QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, 10000))
        return { false, {}, { Failure::Deadline } };
    Outcome out;
    out.finished = !finished.isEmpty();
    if (out.finished)
        out.body = finished.first().first().toByteArray();
    else
        out.failure = failed.first().first().value<Failure>();
    delete reply;
    return out;
}

} // namespace

class TestDownload : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString target() const { return dir->filePath(u"velunor-donnees.zip"_s); }
    QByteArray targetContents() const
    {
        // "(none)" tells a file that cannot be opened from an empty one.
        QFile file(target());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<Failure>(); }
    void init()
    {
        // Replacing the pointer also removes the previous test's folder and its files.
        dir = std::make_unique<QTemporaryDir>();
        QFile earlier(target());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }

    void exportLargerThanAnswersIsSaved()
    {
        // Over the 4 MiB that other answers may take.
        const FileServer server(200, 6 * MiB, true);
        const Outcome out = run(server, ops::exportdonnees(target()).request);
        QVERIFY(out.finished);
        QVERIFY(out.body.isEmpty()); // on disk, not in memory
        QCOMPARE(targetContents(), FileServer::body(6 * MiB));
    }

    // The same 6 MiB answer that the export accepts: the larger bound goes with the request, not
    // with the transport.
    void otherAnswersKeepTheirBound()
    {
        const FileServer server(200, 6 * MiB, true);
        const Outcome out = run(server, ops::bloques().request);
        QVERIFY(!out.finished);
        QCOMPARE(out.failure.kind, Failure::Malformed);
    }

    // A `maxBytes` of 0 keeps the request's own bound and an empty `file` means the usual target.
    // The body is always 2 MiB, so a bound of 1 MiB is exceeded.
    void unfinishedFileLeavesTheOldOne_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("limited") << 429 << true << qint64(0) << "" << int(Failure::Refused) << 429;
        QTest::newRow("said too long") << 200 << true << MiB << "" << int(Failure::Malformed) << 0;
        // No length is announced, so the excess shows only as the bytes come in, after some may
        // already have been written.
        QTest::newRow("found too long")
            << 200 << false << MiB << "" << int(Failure::Malformed) << 0;
        QTest::newRow("no such folder")
            << 200 << true << qint64(0) << "nowhere/x.zip" << int(Failure::Unsaved) << 0;
    }
    void unfinishedFileLeavesTheOldOne()
    {
        QFETCH(int, status);
        QFETCH(bool, withLength);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(int, httpStatus);
        const FileServer server(status, 2 * MiB, withLength);
        Request request
            = ops::exportdonnees(file.isEmpty() ? target() : dir->filePath(file)).request;
        if (maxBytes > 0)
            request.maxBytes = maxBytes;
        const Outcome out = run(server, request);
        QVERIFY(!out.finished);
        QCOMPARE(out.failure, (Failure { Failure::Kind(kind), httpStatus }));
        QCOMPARE(targetContents(), "earlier"_ba);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files),
            QStringList { u"velunor-donnees.zip"_s }); // no partial file left beside it
    }
};

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
