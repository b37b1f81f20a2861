// The HTTP front on the wire, in process: limits on headers and bodies, closing as asked, idle
// and slow connections, the per-address cap, requests sent together.
#include "rawclient.h"
#include "serverfixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Starts a server inside the test process and talks to it over raw connections, so that a test
// decides exactly which bytes go out, when, and on which connection. The answer is then checked
// together with what becomes of the connection, since a correct status on a connection wrongly
// kept or dropped is still a failure. Tests of timeouts and caps pass a function that lowers the
// setting concerned, which keeps them short. The fixture's error is checked before a client
// connects, so a server that did not start is reported as such.
class FrontTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oversizeHeadersGet431_data();
    void oversizeHeadersGet431();
    void bodiesPastTheLimitAreRefused_data();
    void bodiesPastTheLimitAreRefused();
    void connectionCloseIsHonoured_data();
    void connectionCloseIsHonoured();
    void idleConnectionsAreClosed();
    void slowHeadersAreCutOff();
    void connectionsPerAddressAreCapped();
    void requestsSentTogetherAreAnsweredInOrder();
};

namespace {

// A form body the server answers with one row, which lets a test tell that the body was read
// whole.
const QByteArray Locality = "codepostal=35000&ville=Rennes";

} // namespace

void FrontTest::oversizeHeadersGet431_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<int>("status");
    QTest::newRow("one header of 64 KiB") << "X-Big: " + QByteArray(64 * 1024, 'a') + "\r\n" << 431;
    // No header here is large by itself: a line takes 912 or 913 bytes, and the twenty add up to
    // 18,250. The row therefore fails if the limit is applied to single headers and not to their
    // sum.
    QByteArray many;
    for (int i = 0; i < 20; ++i)
        many += "X-Part-" + QByteArray::number(i) + ": " + QByteArray(900, 'b') + "\r\n";
    QTest::newRow("17 KiB over twenty headers") << many << 431;
    // Close below the limit: 15,370 bytes with the name and line end, which must still pass along
    // with the request's own headers.
    QTest::newRow("15 KiB in all") << "X-Fits: " + QByteArray(15 * 1024, 'c') + "\r\n" << 200;
}

void FrontTest::oversizeHeadersGet431()
{
    QFETCH(QByteArray, extra);
    QFETCH(int, status);
    ServerFixture server;
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    RawClient client(server.port());
    QVERIFY(client.send(RawClient::post("checkVersion", {}, extra)));
    const RawClient::Answer answer = client.read();
    QCOMPARE(answer.status, status);
    // After a refusal the rest of the request may still be on its way, so the connection cannot
    // serve another one. Both the answer and the socket itself are checked for the close.
    if (status == 431) {
        QVERIFY(answer.closes());
        QVERIFY(client.closedWithin(5000));
    }
}

void FrontTest::bodiesPastTheLimitAreRefused_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("chunked");
    // -1 marks the chunked rows, where no length is sent and the value goes unused. `mostSent`
    // stays well under the 64,000,000 bytes the client is ready to pour, so a server that reads on
    // to the end fails the row.
    QTest::addColumn<qint64>("declared");
    QTest::addColumn<qint64>("mostSent");
    // The answer comes before the client sends this much (socket buffers take a few MiB).
    QTest::newRow("1 GB declared")
        << "checkVersion"_ba << false << qint64(1'000'000'000) << qint64(16'000'000);
    QTest::newRow("chunked past 64 KiB")
        << "checkVersion"_ba << true << qint64(-1) << qint64(16'000'000);
    QTest::newRow("5 MiB declared to envoi")
        << "envoi"_ba << false << qint64(5 << 20) << qint64(16'000'000);
    QTest::newRow("chunked past 4 MiB to envoi")
        << "envoi"_ba << true << qint64(-1) << qint64(24'000'000);
}

void FrontTest::bodiesPastTheLimitAreRefused()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, chunked);
    QFETCH(qint64, declared);
    QFETCH(qint64, mostSent);
    ServerFixture server;
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    // A declared length lets the server refuse from the headers alone, whereas a chunked body
    // gives no total and has to be counted as it arrives.
    const QByteArray framing = chunked ? "Transfer-Encoding: chunked\r\n"_ba
                                       : "Content-Length: " + QByteArray::number(declared) + "\r\n";
    const QByteArray head = "POST /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing
        + "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
    RawClient client(server.port());
    qint64 sent = 0;
    const RawClient::Answer answer = client.pour(head, 64'000'000, chunked, &sent);
    QCOMPARE(answer.status, 413);
    QVERIFY2(sent < mostSent, qPrintable(u"%1 bytes sent before the answer"_s.arg(sent)));
    // A chunked body within the limit is read as any other.
    RawClient fits(server.port());
    // Chunk sizes are written in hexadecimal: the 29 bytes of `Locality` are announced as 1d. The
    // chunk of size 0 ends the body.
    QVERIFY(fits.send("POST /api/verifvillecodepostal HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n"
        + QByteArray::number(Locality.size(), 16) + "\r\n" + Locality + "\r\n0\r\n\r\n"));
    const RawClient::Answer accepted = fits.read();
    QCOMPARE(accepted.status, 200);
    QVERIFY(accepted.body.contains("\"rows\":1"));
}

void FrontTest::connectionCloseIsHonoured_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("connection");
    QTest::addColumn<bool>("closes");
    // HTTP/1.1 keeps a connection open unless told to close, and HTTP/1.0 closes it unless told to
    // keep it. The rows cover both defaults and a header that overrides each; header names and
    // this value are compared without regard to case.
    QTest::newRow("1.1, close") << "HTTP/1.1"_ba
                                << "Connection: close\r\n"_ba << true;
    QTest::newRow("1.1, close in capitals") << "HTTP/1.1"_ba
                                            << "CONNECTION: Close\r\n"_ba << true;
    QTest::newRow("1.0") << "HTTP/1.0"_ba << QByteArray() << true;
    QTest::newRow("1.1") << "HTTP/1.1"_ba << QByteArray() << false;
    QTest::newRow("1.0, keep-alive") << "HTTP/1.0"_ba
                                     << "Connection: keep-alive\r\n"_ba << false;
}

void FrontTest::connectionCloseIsHonoured()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, connection);
    QFETCH(bool, closes);
    ServerFixture server;
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    RawClient client(server.port());
    const QByteArray request = "POST /api/checkVersion " + version + "\r\nHost: 127.0.0.1\r\n"
        + connection + "Content-Length: 0\r\n\r\n";
    QVERIFY(client.send(request));
    const RawClient::Answer answer = client.read();
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.closes(), closes);
    if (closes) {
        QVERIFY(client.closedWithin(5000));
    } else {
        // A second request on the same connection proves that it is really usable, not just slow
        // to close.
        QVERIFY(client.send(request));
        QCOMPARE(client.read().status, 200);
    }
}

void FrontTest::idleConnectionsAreClosed()
{
    ServerFixture server(u"sqlite"_s, {}, [](ServerConfig &c) { c.idleTimeoutMs = 300; });
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    RawClient idle(server.port());
    RawClient busy(server.port());
    QVERIFY(idle.send(RawClient::post("checkVersion")));
    QCOMPARE(idle.read().status, 200);
    // Requests every 100 ms for a second keep the other one open.
    for (int i = 0; i < 10; ++i) {
        // The loop lasts over three times the idle limit of 300 ms, with gaps of about 100 ms. The
        // busy connection survives it only if a request starts the count again; a limit on total
        // age would cut it.
        QVERIFY(busy.send(RawClient::post("checkVersion")));
        QCOMPARE(busy.read().status, 200);
        QTest::qWait(100);
    }
    QVERIFY(idle.closedWithin(3000));
    QVERIFY(busy.send(RawClient::post("checkVersion")));
    QCOMPARE(busy.read().status, 200);
}

void FrontTest::slowHeadersAreCutOff()
{
    ServerFixture server(u"sqlite"_s, {}, [](ServerConfig &c) { c.headerTimeoutMs = 300; });
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    RawClient silent(server.port());
    RawClient dripping(server.port());
    QVERIFY(dripping.send("POST /api/checkVersion HTTP/1.1\r\n"));
    // A byte every 50 ms never finishes the headers: cut off though bytes keep coming.
    QElapsedTimer clock;
    clock.start();
    bool cut = false;
    // `closedWithin(50)` is also the pause between two bytes. A failed send counts as cut off too,
    // because the close may be noticed at either call. The bound of 3000 ms ends the loop when the
    // server never cuts.
    while (!cut && clock.elapsed() < 3000) {
        cut = !dripping.send("X") || dripping.closedWithin(50);
    }
    QVERIFY(cut);
    // A connection that has not sent a single byte must not escape the limit either.
    QVERIFY(silent.closedWithin(3000));
}

void FrontTest::connectionsPerAddressAreCapped()
{
    ServerFixture server(u"sqlite"_s, {}, [](ServerConfig &c) { c.maxPerAddress = 3; });
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    std::vector<std::unique_ptr<RawClient>> clients;
    // Reading an answer before opening the next connection makes sure that the server has taken
    // this one in. The vector keeps the three open while the fourth tries.
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<RawClient>(server.port()));
        QVERIFY(clients.back()->send(RawClient::post("checkVersion")));
        QCOMPARE(clients.back()->read().status, 200);
    }
    RawClient fourth(server.port());
    fourth.send(RawClient::post("checkVersion"));
    // Status 0 stands for no answer at all: the extra connection is dropped, not served an error.
    // The result of its send is ignored because the drop may come before or after it.
    QCOMPARE(fourth.read().status, 0);
    // A place given back is taken again.
    clients.front().reset();
    QElapsedTimer clock;
    clock.start();
    bool served = false;
    // The server learns of the freed place a little later, so the attempt is repeated for up to
    // five seconds. `again` lives for one round, which gives up a refused connection before the
    // next try.
    while (!served && clock.elapsed() < 5000) {
        RawClient again(server.port());
        served = again.send(RawClient::post("checkVersion")) && again.read(1000).status == 200;
        if (!served)
            QThread::msleep(20);
    }
    QVERIFY(served);
}

void FrontTest::requestsSentTogetherAreAnsweredInOrder()
{
    ServerFixture server;
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    RawClient client(server.port());
    // The three requests leave in one send, so the later ones are waiting while the first is
    // handled. Their answers differ in kind (a version, a row, a 404), so a swapped, lost or
    // merged answer shows.
    QVERIFY(client.send(RawClient::post("checkVersion")
        + RawClient::post("verifvillecodepostal", Locality) + RawClient::post("nope")));
    QVERIFY(client.read().body.contains("<version>"));
    QVERIFY(client.read().body.contains("\"rows\":1"));
    QCOMPARE(client.read().status, 404);
}

QTEST_GUILESS_MAIN(FrontTest)
#include "tst_front.moc"
