#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// A private Redis on 127.0.0.1 and a free port, with its own folder and no persistence,
/// for the length of one test program. Started by the test, stopped by it. Its default user is
/// off: only User, with a password drawn at start, gets in.
class RedisInstance {
public:
    ~RedisInstance();
    static bool available();
    bool start(QString *error);
    static constexpr const char *User = "velunor";
    /// host:port for the server's --redis option.
    QString address() const;
    const QByteArray &password() const { return m_password; }
    /// --redis, --redis-user and --redis-password-file for a server process.
    QStringList serverArguments() const;
    /// One inline command's raw answer, signed in; empty when there is none.
    QByteArray command(const QByteArray &line) const;
    /// The one instance of this program, started on first use; null when it cannot run.
    static RedisInstance *shared(QString *error);
    /// Whether the server tests run with the live state in Redis (VELUNOR_TEST_LIVE=redis).
    static bool wanted();
    /// Stops it, then starts it again on the same port, empty (it keeps nothing).
    void stop();
    bool startAgain(QString *error);
    qint64 pid() const { return m_process.processId(); }

private:
    QString passwordFile() const;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_password;
};
