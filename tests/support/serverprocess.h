#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

/// The reference server on a free loopback port with a fresh data folder, for one test.
/// The binary comes from the VELUNOR_SERVER_BIN environment variable that CTest sets, else
/// from the build that made this program.
class ServerProcess {
public:
    explicit ServerProcess(const QStringList &extraArguments = {});
    /// A server that runs already, elsewhere (another network namespace): nothing is started.
    explicit ServerProcess(const QUrl &running);
    ~ServerProcess();

    bool isRunning() const { return m_port != 0; }
    /// Base address of the operations, e.g. http://127.0.0.1:41234/api/
    QUrl serviceUrl() const;
    quint16 port() const { return m_port; }
    /// The server's data folder (the demo members' credentials are kept there).
    QString dataPath() const { return m_data.path(); }
    /// Why it did not start, for the test's failure message.
    QString error() const { return m_error; }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    quint16 m_port = 0;
    QUrl m_running;
    QString m_error;
};
