#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

/// The server binary in a process of its own.
class ServerProcess {
public:
    /// `logged`: keep the request log (stderr) for log() instead of running quiet.
    explicit ServerProcess(const QStringList &args, bool logged = false, quint16 port = 0)
    {
        m_process.setProgram(qEnvironmentVariable("VELUNOR_SERVER_BIN"));
        // No balancer watches a test's server: it stops taking connections on SIGTERM at once,
        // unless `args` ask for a grace.
        m_process.setArguments(
            QStringList { QStringLiteral("--drain-grace-ms"), QStringLiteral("0") } + args
            + QStringList { QStringLiteral("--port"), QString::number(port),
                QStringLiteral("--pwhash"), QStringLiteral("min") }
            + (logged ? QStringList() : QStringList { QStringLiteral("--quiet") }));
        m_process.setProcessChannelMode(
            logged ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        // A test that dies must not leave its servers behind (nor one forked as it died).
        m_process.setChildProcessModifier([parent = ::getpid()] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
        });
        m_process.start();
        if (m_process.waitForReadyRead(20'000)) {
            const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
            const auto match
                = QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"))
                      .match(line);
            m_port = match.hasMatch() ? match.captured(1).toUShort() : 0;
            // Then the operators' listener's, when there is one.
            if (m_port && !args.filter(QStringLiteral("--metrics-listen")).isEmpty()
                && (m_process.canReadLine() || m_process.waitForReadyRead(5'000))) {
                const QString metrics = QString::fromLatin1(m_process.readLine()).trimmed();
                m_metricsPort = metrics.mid(metrics.lastIndexOf(u':') + 1).toUShort();
            }
        }
    }
    ~ServerProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(10'000);
    }
    quint16 port() const { return m_port; }
    quint16 metricsPort() const { return m_metricsPort; }
    qint64 pid() const { return m_process.processId(); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }
    void stop()
    {
        m_process.terminate();
        m_process.waitForFinished(10'000);
    }
    /// SIGTERM, without waiting for the end.
    void signalStop() { m_process.terminate(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QByteArray log() { return m_process.readAllStandardError(); }
    /// Whether it ended by itself within `ms`, and how.
    bool exited(int ms)
    {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
    }
    int exitCode() const { return m_process.exitCode(); }

private:
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_metricsPort = 0;
};
