#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

/// A private PostgreSQL cluster in a temporary folder, on 127.0.0.1 and a free port, for the
/// length of one test program. Started by the test, stopped by it (pg_ctl stop), or by a
/// watchdog when the test dies without stopping it. Over TCP it lets in only with the password
/// drawn at start, which the connection strings name in a libpq password file.
class PgCluster {
public:
    ~PgCluster();
    /// Whether the PostgreSQL server binaries are installed at all.
    static bool available();
    /// Starts the cluster; false with `error` set when it cannot.
    bool start(QString *error);
    /// A fresh, empty database; its connection string for the server's --pg option.
    QString createDatabase();
    /// Stops the server (its clients are told) and starts it again on the same port.
    bool stop();
    bool startAgain();
    /// The server's processes now: the postmaster, then its children (backends and helpers).
    QList<qint64> processes() const;

private:
    bool launch(QString *error);
    bool startOn(const QString &data, const QString &log, QString *error) const;
    QString run(const QString &program, const QStringList &args, bool *ok) const;
    QString passfile() const;
    void watch(const QString &data);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    quint16 m_port = 0;
    QByteArray m_password;
    int m_databases = 0;
    bool m_running = false;
    QProcess m_watchdog;
};
