#pragma once

#include "behaviour.h"
#include "loadtally.h"
#include "sockettransport.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class CrowdMember;
class EpollSet;
class WheelScheduler;

/// A signed-up member of the load run.
struct Account {
    QString pseudo;
    QByteArray token;
    bool room = false;
};

/// One thread's share of the simulated members: each is a crowd member of the load table on a
/// connection of its own, its synthetic video left out.
class LoadShard : public QObject {
    Q_OBJECT
public:
    LoadShard(quint16 port, QList<Account> accounts, quint32 seed, const QElapsedTimer &clock);
    ~LoadShard() override;

    /// On the shard's thread: the members come in one by one over `spreadMs`.
    void start(int spreadMs);
    /// From now on the members start nothing; what is on its way still arrives.
    void quiesce();
    /// Ends the members (without signing out: the server is stopped next).
    void stop();

    OperationStats stats;
    std::unique_ptr<LoadTally> tally;
    /// The load table's times between the members' items, divided by this (set before start).
    double pace = 1;

private:
    quint16 m_port;
    QList<Account> m_accounts;
    quint32 m_seed;
    const QElapsedTimer &m_clock;
    std::unique_ptr<WheelScheduler> m_wheel;
    std::unique_ptr<EpollSet> m_sockets;
    QList<std::shared_ptr<SocketTransport>> m_transports;
    QList<CrowdMember *> m_members;
};
