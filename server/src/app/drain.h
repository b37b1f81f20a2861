#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class VelunorServer;

/// The stop a signal asks for, in steps: the server reports draining while it still takes
/// connections (`graceMs`, for the balancer to notice), then refuses new ones and lets the
/// requests in hand finish (`timeoutMs` at most, then they are cut), and hands on what must not
/// wait for the next process. finished() tells the event loop it may end.
class Drain : public QObject {
    Q_OBJECT
public:
    Drain(VelunorServer &server, int graceMs, int timeoutMs, QObject *parent = nullptr);
    void begin();

Q_SIGNALS:
    void finished();

private:
    void stopAccepting();
    void check();
    void end(int cut);

    VelunorServer &m_server;
    const int m_graceMs;
    const int m_timeoutMs;
    QTimer m_poll;
    QElapsedTimer m_since; ///< from the refusal of new connections
};
