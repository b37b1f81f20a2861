/*
 * Runs a redis-server child process for tests and talks to it over TCP. start() draws a password,
 * writes the config and password files into the temporary folder, then tries ports through
 * startAgain(), which launches the process and polls it with PING. startAgain() depends on the
 * files and port that start() leaves behind, so it can also follow stop(). command() opens a new
 * connection for each call and serves both the readiness check and the tests' own queries.
 */
#include "redisinstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <signal.h>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

// Permissions are narrowed between opening and writing, so the text does not enter the file while
// others may still read it.
bool writeSecret(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && file.write(text) == text.size();
}

} // namespace

bool RedisInstance::available()
{
    return !QStandardPaths::findExecutable(u"redis-server"_s).isEmpty();
}

bool RedisInstance::wanted()
{
    return qEnvironmentVariable("VELUNOR_TEST_LIVE") == "redis"_L1;
}

RedisInstance::~RedisInstance()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10'000))
            m_process.kill();
    }
}

// Redis takes its port from the command line: the port is free when probed, but a test beside
// this one may take it before Redis binds it. Redis then says so and ends, and starts again on
// another.
bool RedisInstance::start(QString *error)
{
    // Base 36 gives digits and lower-case letters only, so the password needs no quoting in the
    // config line or in the inline AUTH command.
    m_password = QByteArray::number(QRandomGenerator::system()->generate64(), 36)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    // The password goes in files of the owner's only, never on a command line.
    const QString config = m_dir.filePath(u"redis.conf"_s);
    if (!writeSecret(config,
            "user default off\nuser " + QByteArray(User) + " on >" + m_password + " ~* &* +@all\n")
        || !writeSecret(passwordFile(), m_password + '\n')) {
        *error = u"cannot write the Redis credentials"_s;
        return false;
    }
    QStringList tried;
    for (int attempt = 0;; ++attempt) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        if (startAgain(error))
            return true;
        tried << *error;
        // Redis's own output reaches *error through startAgain(), which is how a lost race for the
        // port is recognised. Any other failure ends the search at once; attempts 0 to 3 make four
        // ports at most.
        if (attempt >= 3 || !error->contains(u"Address already in use"_s)) {
            *error = tried.join(u"\n"_s);
            return false;
        }
    }
}

void RedisInstance::stop()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10'000))
        m_process.kill();
    // startAgain() binds the same port, so the old process must be gone before this returns.
    m_process.waitForFinished(10'000);
}

bool RedisInstance::startAgain(QString *error)
{
    const QString config = m_dir.filePath(u"redis.conf"_s);
    m_process.setProgram(QStandardPaths::findExecutable(u"redis-server"_s));
    // With daemonize off, Redis stays the direct child, so QProcess can signal it and follow its
    // state.
    m_process.setArguments({ config, u"--bind"_s, u"127.0.0.1"_s, u"--port"_s,
        QString::number(m_port), u"--dir"_s, m_dir.path(), u"--save"_s, u""_s, u"--appendonly"_s,
        u"no"_s, u"--daemonize"_s, u"no"_s, u"--loglevel"_s, u"warning"_s });
    // Only the error channel is forwarded; standard output stays captured for the failure message
    // below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It shares the test's error output: if the test crashes, it must not outlive it and hold
    // that output open (ctest would wait for it until its timeout).
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(10'000)) {
        *error = u"redis-server did not start"_s;
        return false;
    }
    // While nothing listens yet, command() returns an empty array, which counts as not ready. The
    // pauses alone allow 100 x 50 ms, or 5 seconds.
    for (int i = 0; i < 100; ++i) {
        if (command("PING").startsWith("+PONG"))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_process.kill();
    m_process.waitForFinished(10'000);
    *error = u"redis-server does not answer on port %1: %2"_s.arg(m_port).arg(
        QString::fromLocal8Bit(m_process.readAllStandardOutput()).trimmed());
    return false;
}

QString RedisInstance::address() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

QString RedisInstance::passwordFile() const
{
    return m_dir.filePath(u"redis.password"_s);
}

QStringList RedisInstance::serverArguments() const
{
    return { u"--redis"_s, address(), u"--redis-user"_s, QString::fromLatin1(User),
        u"--redis-password-file"_s, passwordFile() };
}

QByteArray RedisInstance::command(const QByteArray &line) const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(1000))
        return {};
    socket.write("AUTH " + QByteArray(User) + ' ' + m_password + "\r\n" + line + "\r\n");
    static const QByteArray signedIn = "+OK\r\n";
    QByteArray answer;
    // AUTH answers with the 5 bytes of signedIn, so reading goes on until something follows them.
    // For PING, "+OK\r\n+PONG\r\n" comes back as "+PONG\r\n"; a refused sign-in gives an empty
    // array.
    while (answer.size() <= signedIn.size() && socket.waitForReadyRead(1000))
        answer += socket.readAll();
    return answer.startsWith(signedIn) ? answer.mid(signedIn.size()) : QByteArray();
}

RedisInstance *RedisInstance::shared(QString *error)
{
    static std::unique_ptr<RedisInstance> instance;
    static QString startError;
    static bool tried = false;
    if (!tried) {
        // Set before starting, so a failed start is not repeated: later callers get null and the
        // same stored reason.
        tried = true;
        auto candidate = std::make_unique<RedisInstance>();
        if (candidate->start(&startError)) {
            instance = std::move(candidate);
            // Post routines run when the application object is destroyed, which ends the process
            // before static destruction begins.
            qAddPostRoutine([] { instance.reset(); });
        }
    }
    *error = startError;
    return instance.get();
}
