#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

/// The demo crowd (velunor-crowd) for one test or scene, with a behaviour table of its own;
/// stopped by its pid when this goes. The binary comes from VELUNOR_CROWD_BIN.
class CrowdProcess {
public:
    ~CrowdProcess();

    /// Starts it against those servers with the table (JSON) and waits until its members are
    /// signed in; false, with error(), when it does not get there.
    bool start(const QUrl &service, const QString &mediaHost, const QString &credentials,
        const QByteArray &table);
    QStringList members() const { return m_members; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QStringList m_members;
    QString m_error;
};
