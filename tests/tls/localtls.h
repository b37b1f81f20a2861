#pragma once

#include <QProcess>
#include <QString>

/// Makes the local authority and its certificates in `buildDir`/tls (scripts/tls-local.sh);
/// the folder, or an empty text when the script failed.
inline QString makeLocalTls(const QString &buildDir)
{
    QProcess script;
    script.start(QStringLiteral("bash"), { QStringLiteral(TLS_LOCAL_SCRIPT), buildDir });
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit
        || script.exitCode() != 0)
        return {};
    return buildDir + QStringLiteral("/tls");
}
