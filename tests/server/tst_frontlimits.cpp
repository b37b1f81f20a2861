// The HTTP front as a process facing hostile clients: oversize bodies in parallel keep its
// memory small; idle connections past the descriptor limit leave room for new members; the
// descriptor limit is raised to the hard limit at start.
#include "rawclient.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;

// Starts the server binary under chosen descriptor limits, loads it over raw sockets, then reads
// its state from /proc or signs up a member to see that it still serves. The local ServerProcess
// learns the port from the line the server prints; port 0 means the start failed, so each test
// checks it first. initTestCase runs before the others, since the test process needs descriptors
// of its own for the clients it holds open.
class FrontLimitsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void oversizeBodiesKeepTheServerSmall();
    void idleConnectionsLeaveRoomForNewMembers();
    void descriptorLimitIsRaised();
};

namespace {

/// The server binary with its own descriptor limits.
class ServerProcess {
public:
    ServerProcess(rlim_t soft, rlim_t hard, const QStringList &extra = {})
    {
        m_process.setProgram(qEnvironmentVariable("VELUNOR_SERVER_BIN"));
        m_process.setArguments(QStringList { u"--port"_s, u"0"_s, u"--data"_s, m_dir.path(),
                                   u"--pwhash"_s, u"min"_s, u"--quiet"_s }
            + extra);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs in the child between fork and exec, so the limits apply to the server and leave
        // this process alone. It has to be set before start().
        m_process.setChildProcessModifier([soft, hard] {
            const rlimit files { soft, hard };
            setrlimit(RLIMIT_NOFILE, &files);
        });
        m_process.start();
        // Port 0 on the command line lets the system choose, and the printed line tells which. No
        // line in 20 s, or one of another form, leaves m_port at 0.
        if (m_process.waitForReadyRead(20'000)) {
            const auto match = QRegularExpression(u"^listening on 127\\.0\\.0\\.1:(\\d+)$"_s)
                                   .match(QString::fromLatin1(m_process.readLine()).trimmed());
            m_port = match.hasMatch() ? match.captured(1).toUShort() : 0;
        }
    }
    ~ServerProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(10'000);
    }
    quint16 port() const { return m_port; }
    bool running() const { return m_process.state() == QProcess::Running; }
    /// A line of /proc/<pid>/<file> that starts with `key`, past the key.
    QByteArray proc(const char *file, const QByteArray &key) const
    {
        QFile f(u"/proc/%1/%2"_s.arg(m_process.processId()).arg(QLatin1String(file)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : f.readAll().split('\n')) {
            // simplified() turns the padding into single spaces so that callers can split on one:
            // "Max open files   256   4096   files" comes back as "256 4096 files".
            if (line.startsWith(key))
                return line.mid(key.size()).simplified();
        }
        return {};
    }

private:
    // Declared before the process, hence destroyed after it: the directory outlives the QProcess
    // that uses it.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

/// Registers a member and returns its token, empty on failure.
QByteArray signUp(quint16 port, const QByteArray &pseudo)
{
    RawClient client(port);
    client.send(RawClient::post("insertioninscrits",
        "pseudo=" + pseudo
            + "&passe=secret1&genre=1&cherche=2&annee=1990&codepostal=35000&ville=Rennes"));
    // A body that is no JSON gives an empty object, and so an empty token.
    const QJsonObject answer = QJsonDocument::fromJson(client.read(10'000).body).object();
    return answer.value(u"token"_s).toString().toLatin1();
}

int heartbeat(quint16 port, const QByteArray &token)
{
    RawClient client(port);
    client.send(RawClient::post("deconnexion", {}, "Authorization: Bearer " + token + "\r\n"));
    return client.read(10'000).status;
}

} // namespace

void FrontLimitsTest::initTestCase()
{
    // This process holds 1,100 connections of its own.
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 1300)
        QSKIP("the descriptor limit of this process is below 1,300");
}

void FrontLimitsTest::oversizeBodiesKeepTheServerSmall()
{
    ServerProcess server(RLIM_INFINITY, RLIM_INFINITY);
    QVERIFY(server.port() != 0);
    const auto pour = [&server](const QByteArray &path, bool chunked) {
        const QByteArray framing
            = chunked ? "Transfer-Encoding: chunked\r\n"_ba : "Content-Length: 1073741824\r\n"_ba;
        RawClient client(server.port());
        qint64 sent = 0;
        return client
            .pour("POST /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing + "\r\n",
                256'000'000, chunked, &sent)
            .status;
    };
    // Four 1 GB bodies declared at once, then four chunked ones that do not stop.
    for (const bool chunked : { false, true }) {
        std::vector<std::future<int>> clients;
        clients.reserve(4);
        for (int i = 0; i < 4; ++i) {
            clients.push_back(std::async(
                std::launch::async, pour, i % 2 ? "envoi"_ba : "checkVersion"_ba, chunked));
        }
        // A failed check returns at once; the futures left over then wait for their threads, which
        // still use server. It is declared before them and so destroyed after them.
        for (auto &client : clients)
            QCOMPARE(client.get(), 413);
    }
    QVERIFY(server.running());
    // VmHWM is the peak resident memory, so a spike that is already over still counts. The bound
    // is 204,800 KiB, or 200 MiB; a missing line reads as 0 and fails.
    const qint64 peakKiB = server.proc("status", "VmHWM:").split(' ').first().toLongLong();
    QVERIFY2(peakKiB > 0 && peakKiB < 200 * 1024, qPrintable(u"peak %1 KiB"_s.arg(peakKiB)));
    QCOMPARE(heartbeat(server.port(), signUp(server.port(), "Lea")), 200);
}

void FrontLimitsTest::idleConnectionsLeaveRoomForNewMembers()
{
    // Soft and hard limits are equal, which leaves nothing to raise, and 1,100 clients exceed
    // them. They share one address, hence the cap per address at 0.
    ServerProcess server(1024, 1024, { u"--max-per-address"_s, u"0"_s });
    QVERIFY(server.port() != 0);
    std::vector<std::unique_ptr<RawClient>> idle;
    int answered = 0;
    for (int i = 0; i < 1100; ++i) {
        idle.push_back(std::make_unique<RawClient>(server.port()));
        // Reading the answer before opening the next connection leaves this one idle but open, as
        // the vector keeps every client.
        if (idle.back()->send(RawClient::post("checkVersion")) && idle.back()->read().status == 200)
            ++answered;
    }
    // Each was served in its turn, the longest idle making room for the next.
    QCOMPARE(answered, 1100);
    QVERIFY(server.running());
    const QByteArray token = signUp(server.port(), "Noemie");
    QVERIFY(!token.isEmpty());
    QCOMPARE(heartbeat(server.port(), token), 200);
}

void FrontLimitsTest::descriptorLimitIsRaised()
{
    ServerProcess server(256, 4096);
    QVERIFY(server.port() != 0);
    // The first column is the soft limit, which started at 256.
    const QList<QByteArray> limits = server.proc("limits", "Max open files").split(' ');
    QCOMPARE(limits.value(0), "4096"_ba);
}

QTEST_GUILESS_MAIN(FrontLimitsTest)
#include "tst_frontlimits.moc"
