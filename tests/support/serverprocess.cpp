/*
 * Runs the server binary as a child process for the life of the object and learns its port from
 * the line it prints. Construction blocks until that line arrives, the process ends or 20 seconds
 * pass; on failure the port stays 0 and m_error holds the reason. With the URL constructor no
 * process starts, so the destructor has nothing to stop.
 */
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

ServerProcess::ServerProcess(const QStringList &extraArguments)
{
    QString binary = qEnvironmentVariable("VELUNOR_SERVER_BIN");
#ifdef VELUNOR_BUILT_SERVER
    if (binary.isEmpty())
        binary = QStringLiteral(VELUNOR_BUILT_SERVER);
#endif
    if (binary.isEmpty()) {
        m_error = u"VELUNOR_SERVER_BIN is not set"_s;
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies must not leave its server behind.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Port 0 lets the system pick a free one, so the real port is known only from the server's
    // output.
    m_process.start(binary,
        QStringList { u"--listen"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s, u"--data"_s,
            m_data.path(), u"--drain-grace-ms"_s, u"0"_s }
            + extraArguments);
    static const QRegularExpression ready(u"^listening on 127\\.0\\.0\\.1:(\\d+)"_s);
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        // Lines already buffered are used up first, since waiting for new data could stall on a
        // line that is there.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(deadline.remainingTime())))
            continue;
        const auto match = ready.match(QString::fromUtf8(m_process.readLine()));
        if (match.hasMatch()) {
            m_port = match.captured(1).toUShort();
            return;
        }
    }
    m_error = u"the server did not start: "_s + m_process.errorString();
}

ServerProcess::ServerProcess(const QUrl &running)
    : m_port(quint16(running.port(running.scheme() == u"https" ? 443 : 80)))
    , m_running(running)
{
}

ServerProcess::~ServerProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Gets 5 seconds to end by itself, then is killed; the last wait collects it.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

QUrl ServerProcess::serviceUrl() const
{
    return m_running.isValid() ? m_running : QUrl(u"http://127.0.0.1:%1/api/"_s.arg(m_port));
}
