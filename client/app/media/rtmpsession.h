#pragma once

#include <QObject>

#include <memory>

/// The connection to the media server proper: librtmp's handshake and connect command, whose
/// answer gives the real NetConnection status. It then stays open, answering the server's
/// pings, until stopped. Runs on a thread of its own; statuses arrive on the owner's thread.
class RtmpSession : public QObject {
    Q_OBJECT
public:
    RtmpSession(const QString &address, QObject *parent = nullptr);
    ~RtmpSession() override;

    /// Hangs up without waiting; no status follows once it returns.
    void stop();

Q_SIGNALS:
    void status(const QString &code);

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    bool m_stopped = false;
};
