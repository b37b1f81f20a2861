#include "localmediaserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

static constexpr int startTimeoutMs = 10'000;

static bool listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

quint16 LocalMediaServer::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString LocalMediaServer::host() const
{
    return u"127.0.0.1:"_s + QString::number(m_port);
}

QString LocalMediaServer::tlsHost() const
{
    return u"rtmps://127.0.0.1:"_s + QString::number(m_tlsPort);
}

void LocalMediaServer::setTls(const QString &certFile, const QString &keyFile)
{
    m_certFile = certFile;
    m_keyFile = keyFile;
}

bool LocalMediaServer::start(const QString &service)
{
    m_edge = false;
    return onFreePorts([&] {
        if (!m_certFile.isEmpty()) {
            do
                m_tlsPort = freePort();
            while (m_tlsPort == m_port);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"MEDIA_TLS_PORT"_s, QString::number(m_tlsPort));
            environment.insert(u"MEDIA_TLS_CERT"_s, m_certFile);
            environment.insert(u"MEDIA_TLS_KEY"_s, m_keyFile);
            m_process.setProcessEnvironment(environment);
        }
        return QStringList { u"start"_s, QStringLiteral(VELUNOR_BINARY_DIR "/media-test"),
            QString::number(m_port), service };
    });
}

bool LocalMediaServer::startEdge(
    const QString &service, const QString &origin, const QString &keyFile)
{
    m_edge = true;
    return onFreePorts([&] {
        return QStringList { u"edge"_s, QStringLiteral(VELUNOR_BINARY_DIR "/media-test"),
            QString::number(m_port), origin, service, keyFile };
    });
}

// nginx takes its ports from its configuration: they are free when probed, but a test beside
// this one may take one before nginx binds it. nginx then logs so and ends, and starts again on
// others.
bool LocalMediaServer::onFreePorts(const std::function<QStringList()> &arguments)
{
    for (int attempt = 0;; ++attempt) {
        m_port = freePort();
        if (run(arguments()))
            return true;
        if (attempt >= 3 || !log().contains("Address already in use"))
            return false;
    }
}

bool LocalMediaServer::resume()
{
    return run(m_arguments);
}

bool LocalMediaServer::run(const QStringList &arguments)
{
    m_arguments = arguments;
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Should this process die without stopping it, the server goes too (the setting outlives
    // media.sh's exec of nginx).
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral(VELUNOR_SOURCE_DIR "/scripts/services/media.sh"), arguments);
    if (!m_process.waitForStarted())
        return false;
    for (QDeadlineTimer deadline(startTimeoutMs); !deadline.hasExpired();) {
        if (m_process.state() != QProcess::Running)
            return false;
        if (ready())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// nginx writes its pid file once it holds its ports: whatever listens there before may be
// another test's.
bool LocalMediaServer::ready() const
{
    QFile pidFile(prefix() + u"/nginx.pid"_s);
    return pidFile.open(QIODevice::ReadOnly)
        && pidFile.readAll().trimmed().toLongLong() == m_process.processId() && listening(m_port)
        && (m_certFile.isEmpty() || listening(m_tlsPort));
}

void LocalMediaServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // media.sh execs nginx, so this pid is the master's; SIGTERM stops it and its worker.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished();
    // Each run has a folder of its own (its port); its log is of no use once it passed.
    QDir(prefix()).removeRecursively();
}

QByteArray LocalMediaServer::log() const
{
    QFile file(prefix() + u"/logs/error.log"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString LocalMediaServer::prefix() const
{
    return QStringLiteral(VELUNOR_BINARY_DIR "/media-test/media-%1-%2")
        .arg(m_edge ? u"edge"_s : u"server"_s)
        .arg(m_port);
}
