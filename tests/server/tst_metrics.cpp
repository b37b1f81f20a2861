// The metrics and health answers: the exposition's arithmetic, counts that match the requests
// sent, a scrape that promtool accepts, readiness while draining, the listener's option.
#include "app/options.h"
#include "app/server.h"
#include "metrics/registry.h"
#include "rawclient.h"
#include "serverfixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads the server's metrics back as text and compares them with what the tests made happen. Most
// tests start a sqlite server with withMetrics as its configuration hook, ask metricsPort() where
// the listener ended up, then look up series in the scrape through sampleOf. The histogram and
// label tests need no server and work on Histogram and Exposition directly, while the option test
// only runs parseOptions. The counters belong to a running server, so each test that counts starts
// its own.
void withMetrics(ServerConfig &config)
{
    // Port 0 lets the system pick a free port, so the real one is known only from metricsPort()
    // once the server runs.
    config.metricsListen = u"127.0.0.1:0"_s;
}

// The value of the sample `series` (name and labels as written) in a scrape; -1 when absent.
double sampleOf(const QByteArray &scrape, const QString &series)
{
    for (const QByteArray &line : scrape.split('\n')) {
        // The space after the series makes the name match whole: "t_count" finds "t_count 1" but
        // not "t_count_x 1". Labels must be given in the order the server writes them.
        if (line.startsWith(series.toUtf8() + ' '))
            return line.mid(series.size() + 1).toDouble();
    }
    // A counter is never negative, so a caller can tell an absent series from one that stands at
    // 0.
    return -1;
}

} // namespace

class MetricsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void histogramBuckets_data();
    void histogramBuckets();
    void labelsEscaped();
    void countsMatchRequests();
    void cutsByReason_data();
    void cutsByReason();
    void promtoolAcceptsScrape();
    void readyWhileNotDraining();
    void listenOption_data();
    void listenOption();
};

// Bounds are inclusive, as "le" means less or equal: 100'000 ns is 0.0001 s and still belongs to
// that bucket, while one nanosecond more moves to 0.00025.
void MetricsTest::histogramBuckets_data()
{
    QTest::addColumn<qint64>("ns");
    QTest::addColumn<QString>("firstBucket"); // the smallest le that counts it
    QTest::newRow("below the first bound") << qint64(1) << u"0.0001"_s;
    QTest::newRow("on a bound") << qint64(100'000) << u"0.0001"_s;
    QTest::newRow("just past a bound") << qint64(100'001) << u"0.00025"_s;
    QTest::newRow("a second") << qint64(1'000'000'000) << u"1"_s;
    QTest::newRow("past the last bound") << qint64(60'000'000'000) << u"+Inf"_s;
}

void MetricsTest::histogramBuckets()
{
    QFETCH(qint64, ns);
    QFETCH(QString, firstBucket);
    Histogram h;
    h.observeNs(ns);
    Exposition out;
    out.histogram("t", "", h);
    const QByteArray text = QByteArray::fromStdString(out.text());
    bool reached = false;
    for (const QByteArray &line : text.split('\n')) {
        // Takes the bound and the count from bucket lines; comment lines, the sum and the count do
        // not match and are skipped.
        static const QRegularExpression bucket(u"^t_bucket[{]le=\"([^\"]+)\"[}] (\\d+)$"_s);
        const auto m = bucket.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            continue;
        // Once true it stays true, which relies on the bounds being written in ascending order.
        reached = reached || m.captured(1) == firstBucket;
        QCOMPARE(m.captured(2).toInt(), reached ? 1 : 0);
    }
    // Without this, a text lacking the expected bucket and holding only zeros would pass the loop.
    QVERIFY2(reached, text.constData());
    QCOMPARE(sampleOf(text, u"t_count"_s), 1.0);
    // Observed in nanoseconds, exposed in seconds.
    QCOMPARE(sampleOf(text, u"t_sum"_s), double(ns) / 1e9);
}

void MetricsTest::labelsEscaped()
{
    QCOMPARE(QString::fromStdString(Exposition::label("k", "a\"b\\c\nd")), uR"(k="a\"b\\c\nd")"_s);
}

void MetricsTest::countsMatchRequests()
{
    ServerFixture server(u"sqlite"_s, {}, withMetrics);
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    constexpr int Answered = 7;
    constexpr int Refused = 3;
    for (int i = 0; i < Answered; ++i)
        QCOMPARE(server.post(u"checkVersion"_s, { { u"version"_s, u"1.0.0"_s } }).status, 200);
    // No member has the token "inconnu", so each of these is refused with 401 and must be counted
    // apart from the answered ones.
    for (int i = 0; i < Refused; ++i)
        QCOMPARE(server.post(u"login/nbremessages"_s, {}, u"inconnu"_s).status, 401);
    const HttpReply scrape
        = server.get(u"http://127.0.0.1:%1/metrics"_s.arg(server.server().metricsPort()));
    QCOMPARE(scrape.status, 200);
    const QString answered = uR"({operation="checkVersion",result="answered",status="200"})"_s;
    const QString refused = uR"({operation="login/nbremessages",result="refused",status="401"})"_s;
    // chopped(1) takes off the closing brace so that le can join the same label set. The +Inf
    // bucket counts every observation, so it must equal the count and the number of requests.
    const QStringList lines {
        u"velunor_requests_total"_s + answered,
        u"velunor_request_duration_seconds_count"_s + answered,
        u"velunor_request_duration_seconds_bucket"_s + answered.chopped(1) + uR"(,le="+Inf"})"_s,
    };
    for (const QString &series : lines)
        QCOMPARE(sampleOf(scrape.body, series), double(Answered));
    QCOMPARE(sampleOf(scrape.body, u"velunor_requests_total"_s + refused), double(Refused));
    QCOMPARE(sampleOf(scrape.body, u"velunor_request_duration_seconds_count"_s + refused),
        double(Refused));
}

// Each row pairs an act that makes the server cut one connection with the reason label that must
// go up. The waits of 3000 ms leave ample room for the 300 ms timeouts set in cutsByReason.
void MetricsTest::cutsByReason_data()
{
    // What happens on a connection to the server at `port`.
    using Act = std::function<void(RawClient &, quint16 port)>;
    // The column's type must be the very one cutsByReason names in its QFETCH.
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("reason");
    // It ends without the blank line that closes the headers: sent alone it is a request never
    // finished, and the row for a large body adds that line itself.
    const QByteArray head = "POST /api/checkVersion HTTP/1.1\r\nHost: x\r\n";
    QTest::newRow("silent") << Act([](RawClient &c, quint16) { QVERIFY(c.closedWithin(3000)); })
                            << u"header_timeout"_s;
    QTest::newRow("half a request") << Act([head](RawClient &c, quint16) {
        QVERIFY(c.send(head));
        QVERIFY(c.closedWithin(3000));
    }) << u"header_timeout"_s;
    // The answer is read first, so the connection is cut while waiting for a next request and not
    // during the first one's headers.
    QTest::newRow("idle after an answer") << Act([](RawClient &c, quint16) {
        QVERIFY(c.send(RawClient::post("checkVersion", "version=1")));
        QCOMPARE(c.read().status, 200);
        QVERIFY(c.closedWithin(3000));
    }) << u"idle_timeout"_s;
    QTest::newRow("headers too large") << Act([](RawClient &c, quint16) {
        c.send(RawClient::post("checkVersion", {}, "X-Pad: " + QByteArray(20'000, 'a') + "\r\n"));
        QCOMPARE(c.read().status, 431);
    }) << u"header_size"_s;
    // The announced length alone brings the 413; no byte of the body is sent.
    QTest::newRow("body too large") << Act([head](RawClient &c, quint16) {
        QVERIFY(c.send(head + "Content-Length: 99999999\r\n\r\n"));
        QCOMPARE(c.read().status, 413);
    }) << u"body_size"_s;
    // The client opened by cutsByReason is the first connection and `second` fills the limit of 2,
    // so `third` is the one cut. `second` has to stay open until then.
    QTest::newRow("third from one address") << Act([](RawClient &, quint16 port) {
        RawClient second(port);
        RawClient third(port);
        QVERIFY(third.closedWithin(3000));
    }) << u"max_per_address"_s;
}

// Reads the counter, lets the act run, then reads again until it moves.
void MetricsTest::cutsByReason()
{
    QFETCH(std::function<void(RawClient &, quint16)>, act);
    QFETCH(QString, reason);
    ServerFixture server(u"sqlite"_s, {}, [](ServerConfig &config) {
        withMetrics(config);
        config.headerTimeoutMs = 300;
        config.idleTimeoutMs = 300;
        config.maxPerAddress = 2;
    });
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    const QString url = u"http://127.0.0.1:%1/metrics"_s.arg(server.server().metricsPort());
    const QString series = uR"(velunor_connections_cut_total{reason="%1"})"_s.arg(reason);
    const double before = sampleOf(server.get(url).body, series);
    // The series must be exposed at 0 before any cut; sampleOf would give -1 if it appeared only
    // with the first one.
    QVERIFY(before >= 0);
    {
        RawClient client(server.port());
        act(client, server.port());
    }
    // The sweep that closes a connection counts it; the scrape may come a moment after.
    double after = before;
    // At most 50 scrapes with 20 ms between them, so about a second of waiting before the
    // comparison below fails.
    for (int i = 0; i < 50 && after == before; ++i) {
        after = sampleOf(server.get(url).body, series);
        if (after == before)
            QTest::qWait(20);
    }
    // Exactly one more: a cut counted twice fails as well.
    QCOMPARE(after, before + 1);
}

void MetricsTest::promtoolAcceptsScrape()
{
    const QString promtool = QStandardPaths::findExecutable(u"promtool"_s);
    if (promtool.isEmpty())
        QSKIP("promtool is not installed (Debian package prometheus)");
    ServerFixture server(u"sqlite"_s, {}, withMetrics);
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    // A little of everything: sign-ups (the sign-in pool), polls, a refusal, a bad path.
    for (int i = 0; i < 3; ++i) {
        const QString token = server.signUp(u"Membre%1"_s.arg(i));
        QVERIFY(!token.isEmpty());
        server.post(u"login/nbremessages"_s, {}, token);
        server.post(u"login/dialoguedirect"_s, {}, token);
    }
    server.post(u"login/nbremessages"_s);
    server.post(u"nulle-part"_s);
    const HttpReply scrape
        = server.get(u"http://127.0.0.1:%1/metrics"_s.arg(server.server().metricsPort()));
    QCOMPARE(scrape.status, 200);
    QProcess check;
    check.start(promtool, { u"check"_s, u"metrics"_s });
    QVERIFY(check.waitForStarted());
    check.write(scrape.body);
    // promtool reads its input to the end, so it would wait on without this.
    check.closeWriteChannel();
    QVERIFY(check.waitForFinished(20'000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    // Remarks fail the test too, not only a bad exit code: promtool must have nothing to say.
    QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
}

void MetricsTest::readyWhileNotDraining()
{
    ServerFixture server(u"sqlite"_s, {}, withMetrics);
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    const QString base = u"http://127.0.0.1:%1/"_s.arg(server.server().metricsPort());
    QCOMPARE(server.get(base + u"readyz"_s).status, 200);
    // Draining changes readiness alone: readyz turns to 503 while healthz, asked below, stays at
    // 200.
    server.server().readiness().beginDrain();
    const HttpReply draining = server.get(base + u"readyz"_s);
    QCOMPARE(draining.status, 503);
    QCOMPARE(draining.body.trimmed(), "draining");
    QCOMPARE(server.get(base + u"healthz"_s).status, 200);
    // Nothing but the three answers there, and nothing of them on the service's port.
    QCOMPARE(server.get(base + u"api/checkVersion"_s).status, 404);
    QCOMPARE(server.get(u"http://127.0.0.1:%1/metrics"_s.arg(server.port())).status, 404);
}

// `error` is a fragment the refusal must contain. The service's port is 8700 in every row, as
// listenOption passes it, so the rows with 8700 collide with the service, also when either side
// listens on 0.0.0.0.
void MetricsTest::listenOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QString>("settings"); // a settings file's text, if any
    QTest::addColumn<QString>("listen"); // what the server takes, when accepted
    QTest::newRow("loopback, its own port") << QStringList { u"--metrics-listen=127.0.0.1:9464"_s }
                                            << QString() << QString() << QString();
    QTest::newRow("a free port") << QStringList { u"--metrics-listen=127.0.0.1:0"_s } << QString()
                                 << QString() << QString();
    QTest::newRow("IPv6") << QStringList { u"--metrics-listen=[::1]:9464"_s } << QString()
                          << QString() << QString();
    QTest::newRow("in the settings file")
        << QStringList() << QString() << u"metrics-listen = 127.0.0.1:9464\n"_s
        << u"127.0.0.1:9464"_s;
    QTest::newRow("the command line over the file")
        << QStringList { u"--metrics-listen=127.0.0.1:9465"_s } << QString()
        << u"metrics-listen = 127.0.0.1:9464\n"_s << u"127.0.0.1:9465"_s;
    QTest::newRow("the service's address and port")
        << QStringList { u"--metrics-listen=127.0.0.1:8700"_s } << u"must not be"_s << QString()
        << QString();
    QTest::newRow("every address, the service's port")
        << QStringList { u"--metrics-listen=0.0.0.0:8700"_s } << u"must not be"_s << QString()
        << QString();
    QTest::newRow("the service on every address")
        << QStringList { u"--listen=0.0.0.0"_s, u"--metrics-listen=127.0.0.1:8700"_s }
        << u"must not be"_s << QString() << QString();
    QTest::newRow("no port") << QStringList { u"--metrics-listen=127.0.0.1"_s } << u"address:port"_s
                             << QString() << QString();
    QTest::newRow("a name") << QStringList { u"--metrics-listen=localhost:9464"_s }
                            << u"address:port"_s << QString() << QString();
}

void MetricsTest::listenOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, settings);
    QFETCH(QString, listen);
    QTemporaryDir dir;
    // The file's scope ends before parseOptions runs: its destructor flushes and closes it, so the
    // settings are on disk when they are read. `dir` must live on until then.
    if (!settings.isEmpty()) {
        QFile file(dir.filePath(u"velunor.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings.toUtf8());
        arguments.prepend(u"--config="_s + file.fileName());
    }
    QString refusal;
    const auto config = parseOptions(
        QStringList { u"velunor-server"_s, u"--data=/tmp/x"_s, u"--port=8700"_s } + arguments,
        &refusal);
    // A configuration comes back exactly when the row expects no error.
    QCOMPARE(!config, !error.isEmpty());
    // Every string contains the empty one, so accepted rows pass here.
    QVERIFY2(refusal.contains(error), qPrintable(refusal));
    if (config && !listen.isEmpty())
        QCOMPARE(config->metricsListen, listen);
}

QTEST_GUILESS_MAIN(MetricsTest)
#include "tst_metrics.moc"
