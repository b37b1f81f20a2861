/*
 * Runs one thread's share of the simulated members. start() builds the timer wheel and the socket
 * set, then gives every account a transport and a crowd member that share them, and staggers the
 * members' entry. A one-second timer sweeps the transports with the deadline. What happens to the
 * members' items goes into this shard's own tally, so no other thread's tally is touched. The
 * clock is held by reference and must outlive the shard.
 */
#include "loadshard.h"

#include "epollset.h"
#include "member.h"
#include "wheelscheduler.h"

#include <QTimer>

namespace {
constexpr int DeadlineMs = 15000;
} // namespace

LoadShard::LoadShard(
    quint16 port, QList<Account> accounts, quint32 seed, const QElapsedTimer &clock)
    : tally(std::make_unique<LoadTally>(clock))
    , m_port(port)
    , m_accounts(std::move(accounts))
    , m_seed(seed)
    , m_clock(clock)
{
}

namespace {

// The load table at `pace` times its speed: items and polls come sooner, in the same proportions.
Behaviour paced(Behaviour b, double pace)
{
    // The division truncates to whole milliseconds: at pace 2 a span of 1500 to 2500 becomes 750
    // to 1250.
    const auto faster = [pace](Span &span) {
        span.minMs = int(span.minMs / pace);
        span.maxMs = int(span.maxMs / pace);
    };
    for (Span *span : { &b.answerDelay, &b.writeEvery, &b.acceptDelay, &b.askEvery, &b.lineDelay,
             &b.duoStay, &b.boardEvery, &b.mailAnswerDelay, &b.mailEvery })
        faster(*span);
    b.mailPollMs = int(b.mailPollMs / pace);
    b.interestPollMs = int(b.interestPollMs / pace);
    return b;
}

} // namespace

LoadShard::~LoadShard()
{
    // The members are QObject children of the shard. Left to the base class destructor, they would
    // be deleted only after the wheel, the sockets and the tally they point to.
    stop();
}

void LoadShard::start(int spreadMs)
{
    m_wheel = std::make_unique<WheelScheduler>();
    m_sockets = std::make_unique<EpollSet>();
    Behaviour lobby = paced(CrowdTable::load(), pace);
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        const Account &account = m_accounts[i];
        Behaviour b = lobby;
        b.pseudo = account.pseudo;
        // Room members stay in the room all along, so that every message there has a known
        // set of readers.
        b.room = account.room;
        if (b.room)
            b.acceptChance = 0;
        auto transport = std::make_shared<SocketTransport>(m_port, *m_sockets, stats, m_clock);
        transport->setToken(account.token);
        m_transports << transport;
        // The factor keeps the seeds of shards with neighbouring seeds apart: shard seeds 1 and 2
        // start at 7919 and 15838, so they overlap only from 7919 accounts on.
        auto *member = new CrowdMember(b, m_seed * 7919u + quint32(i),
            CrowdLinks { transport, m_wheel.get(), nullptr, {}, tally.get(),
                [](const QString &) { return true; } },
            this);
        m_members << member;
        // With 10000 ms and four accounts the members start at 1, 2500, 5000 and 7500 ms; the
        // first is raised from 0 to 1.
        const int at = int(spreadMs * i / std::max<qsizetype>(1, m_accounts.size()));
        member->after(member, std::max(1, at), [member] { member->start(); });
    }
    auto *sweep = new QTimer(this);
    connect(sweep, &QTimer::timeout, this, [this] {
        for (const auto &transport : std::as_const(m_transports))
            transport->sweep(DeadlineMs);
    });
    sweep->start(1000);
}

void LoadShard::quiesce()
{
    for (CrowdMember *member : std::as_const(m_members))
        member->quiesce();
}

void LoadShard::stop()
{
    // Users go before what they use: members hold a bare pointer to the wheel, and transports a
    // reference to the socket set. A second call finds empty lists and null pointers and does
    // nothing.
    qDeleteAll(m_members);
    m_members.clear();
    m_transports.clear();
    m_sockets.reset();
    m_wheel.reset();
}
