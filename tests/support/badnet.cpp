/*
 * Controls the network bed by running the script that BADNET_SCRIPT names, one process per
 * command, and reads the bed's addresses from the environment. The commands share script(), which
 * blocks while the process runs and keeps its error output.
 */
#include "badnet.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {
QString &lastErrorText()
{
    static QString text;
    return text;
}
} // namespace

bool BadNet::inBed()
{
    return qEnvironmentVariableIsSet("BADNET_SCRIPT") && qEnvironmentVariableIsSet("BADNET_ID");
}

QUrl BadNet::serviceUrl()
{
    return QUrl(qEnvironmentVariable("BADNET_SERVICE_URL"));
}

QString BadNet::mediaUrl()
{
    return qEnvironmentVariable("BADNET_MEDIA_URL");
}

bool BadNet::shape(int delayMs, int jitterMs, int lossPercent)
{
    // shape(100, 20, 5) runs the script with set delay=100 jitter=20 loss=5.
    return script({ u"set"_s, u"delay=%1"_s.arg(delayMs), u"jitter=%1"_s.arg(jitterMs),
        u"loss=%1"_s.arg(lossPercent) });
}

bool BadNet::cut()
{
    return script({ u"cut"_s });
}

bool BadNet::restore()
{
    return script({ u"restore"_s });
}

bool BadNet::moveAddress()
{
    return script({ u"move-address"_s });
}

bool BadNet::serverExec(const QStringList &command)
{
    return script(QStringList { u"server-exec"_s } + command);
}

QString BadNet::lastError()
{
    return lastErrorText();
}

bool BadNet::script(const QStringList &arguments)
{
    QProcess process;
    // BADNET_ID, inherited, names the bed.
    process.start(qEnvironmentVariable("BADNET_SCRIPT"), arguments);
    // False when the script cannot start or runs past 30 seconds; the QProcess destructor then
    // kills one still running.
    const bool done = process.waitForFinished(30000);
    lastErrorText() = QString::fromUtf8(process.readAllStandardError());
    return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
