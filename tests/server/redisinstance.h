#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// A private Redis on 127.0.0.1 and a free port, with its own folder and no persistence,
/// for the length of one test program. Started by the test, stopped by it.
class RedisInstance {
public:
    ~RedisInstance();
    static bool available();
    bool start(QString *error);
    /// host:port for the server's --redis option.
    QString address() const;
    /// One inline command's raw answer; empty when there is none.
    QByteArray command(const QByteArray &line) const;
    /// The one instance of this program, started on first use; null when it cannot run.
    static RedisInstance *shared(QString *error);
    /// Whether the server tests run with the live state in Redis (VELUNOR_TEST_LIVE=redis).
    static bool wanted();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
