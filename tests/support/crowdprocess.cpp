/*
 * Runs the crowd program as a child process for as long as the object lives. start() writes the
 * table to a temporary file, launches the binary and reads its output until a line beginning with
 * "ready" names the members; the destructor stops it, even after a failed start.
 */
#include "crowdprocess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

CrowdProcess::~CrowdProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Ten seconds at most: eight to end on its own, then two for the kill to take effect.
    if (!m_process.waitForFinished(8000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

bool CrowdProcess::start(const QUrl &service, const QString &mediaHost, const QString &credentials,
    const QByteArray &table)
{
    const QString binary = qEnvironmentVariable("VELUNOR_CROWD_BIN");
    QFile file(m_dir.filePath(u"table.json"_s));
    if (binary.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(table) != table.size()) {
        m_error = u"VELUNOR_CROWD_BIN is not set, or no table"_s;
        return false;
    }
    // Flushes the table to disk before the child opens it.
    file.close();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child before exec, so that Linux ends the crowd if the test dies without
    // reaching the destructor.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(binary,
        { u"--service"_s, service.toString(), u"--media"_s, mediaHost, u"--credentials"_s,
            credentials, u"--table"_s, file.fileName() });
    // Sign-in hashes the demo passwords at their real cost: a few seconds at most.
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired();) {
        if (m_process.state() == QProcess::NotRunning)
            break;
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(500))
            continue;
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(u"ready"_s)) {
            // "ready Lea Paul" gives Lea and Paul; other lines are skipped.
            m_members = line.mid(5).split(u' ', Qt::SkipEmptyParts);
            return true;
        }
    }
    m_error = u"the crowd did not sign in: "_s + m_process.errorString();
    return false;
}
