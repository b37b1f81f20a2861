#pragma once

#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;

/// The connection to the media server proper: librtmp's handshake and connect command, whose
/// answer gives the real NetConnection status. It then stays open, answering the server's
/// pings, until stopped. Runs on a thread of its own; statuses arrive on the owner's thread.
class RtmpSession : public QObject {
    Q_OBJECT
public:
    RtmpSession(const QString &address, QObject *parent = nullptr);
    ~RtmpSession() override;

    /// Hangs up; no status follows once it returns.
    void stop();

Q_SIGNALS:
    void status(const QString &code);

private:
    void run();
    void report(const QString &code);

    QByteArray m_setup;
    std::atomic_bool m_stopping = false;
    bool m_stopped = false;
    QMutex m_socketMutex;
    int m_socket = -1;
    std::unique_ptr<QThread> m_thread;
};
