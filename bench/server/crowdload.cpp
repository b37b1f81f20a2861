// Load run of the demo crowd's behaviours: N simulated members sign up, then follow the load
// table over the real protocol for a fixed time (lobby and menu polling, live messages, duo
// requests and duos polled every second, the chat room, mail), their synthetic video left
// out. Every live message, duo line, room message and mail is marked, and each copy that
// reaches a member is counted: it prints per-operation latencies, errors, and the items
// lost, duplicated or misdelivered, with the server's memory at minute 1 and at the end.
#include "app/httptransport.h"
#include "app/ops/signin.h"
#include "app/ops/wire.h"
#include "loadreport.h"
#include "loadrun.h"
#include "loadshard.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

/// Signs up `count` members, a few at a time.
QList<Account> signUp(quint16 port, int count, int roomEvery)
{
    HttpTransport transport(QUrl(u"http://127.0.0.1:%1/api/"_s.arg(port)));
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    QList<Account> accounts;
    int next = 0, pending = 0;
    QEventLoop loop;
    std::function<void()> more = [&] {
        while (pending < 16 && next < count) {
            const QString pseudo = u"c"_s + run + u'x' + QString::number(next);
            const bool room = next % roomEvery == 0;
            ++next;
            const auto call = ops::insertioninscrits({ pseudo, u"bench1"_s, u"1"_s, u"2"_s,
                u"1990"_s, u"35000"_s, u"Rennes"_s, 0, QString() });
            Reply *reply = transport.send(call.request);
            ++pending;
            const auto done = [&, reply, pseudo, room, call](const QByteArray &body) {
                reply->deleteLater();
                const QByteArray token
                    = call.decode(body).record.value(wire::token).toString().toUtf8();
                if (!token.isEmpty())
                    accounts.append({ pseudo, token, room });
                if (--pending == 0 && next >= count)
                    loop.quit();
                more();
            };
            QObject::connect(reply, &Reply::finished, &loop, done);
            QObject::connect(reply, &Reply::failed, &loop, [done] { done({}); });
        }
    };
    more();
    if (pending > 0)
        loop.exec();
    return accounts;
}

} // namespace

int main(int argc, char *argv[])
{
    LoadRun::usePollDispatcher();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const LoadRun run = LoadRun::parse(parser,
        { u"Simulated members."_s, u"60"_s, u"8"_s, u"The server's pid, for its memory."_s },
        { { u"drain"_s, u"Seconds for what is on its way to arrive."_s, u"s"_s, u"15"_s },
            { u"room-every"_s, u"One member in n sits in the chat room."_s, u"n"_s, u"100"_s },
            { u"seed"_s, u"Seed of the members' draws."_s, u"n"_s, u"1"_s },
            { u"pace"_s, u"Items and polls this many times as often as the load table's."_s, u"x"_s,
                u"1"_s },
            { u"started-file"_s, u"Written when the timed run starts, after the sign-ups."_s,
                u"path"_s } });
    const quint16 port = run.port;
    const int members = run.members;
    const int threads = run.threads;
    const qint64 runMs = run.runMs;
    const int drainMs = parser.value(u"drain"_s).toInt() * 1000;
    const qint64 serverPid = run.serverPid;
    qSetMessagePattern(u"%{message}"_s);
    QLoggingCategory::setFilterRules(u"velunor.*=false"_s);

    const QList<Account> accounts
        = signUp(port, members, std::max(1, parser.value(u"room-every"_s).toInt()));
    if (accounts.size() < members) {
        std::fprintf(
            stderr, "only %lld of %d members could sign up\n", qlonglong(accounts.size()), members);
        return 1;
    }
    if (parser.isSet(u"started-file"_s)) {
        QFile started(parser.value(u"started-file"_s));
        started.open(QIODevice::WriteOnly);
    }
    QElapsedTimer clock;
    clock.start();
    QList<QThread *> workers;
    QList<LoadShard *> shards;
    for (int t = 0; t < threads; ++t) {
        const qsizetype from = t * members / threads, to = (t + 1) * members / threads;
        auto *shard = new LoadShard(
            port, accounts.mid(from, to - from), parser.value(u"seed"_s).toUInt() + t, clock);
        shard->pace = std::max(0.01, parser.value(u"pace"_s).toDouble());
        auto *thread = new QThread;
        shard->moveToThread(thread);
        // Members arrive over the first minute (or the run), as people would, not all at once.
        const int spreadMs = int(std::min<qint64>(60000, runMs / 2));
        QObject::connect(
            thread, &QThread::started, shard, [shard, spreadMs] { shard->start(spreadMs); });
        workers << thread;
        shards << shard;
        thread->start();
    }
    const auto onShards = [&](void (LoadShard::*step)()) {
        for (LoadShard *shard : std::as_const(shards))
            QMetaObject::invokeMethod(shard, step, Qt::BlockingQueuedConnection);
    };
    std::optional<qint64> minuteOne, atEnd;
    if (runMs > 60000)
        QTimer::singleShot(60000, &app, [&] { minuteOne = residentKiB(serverPid); });
    QTimer::singleShot(runMs, &app, [&] {
        atEnd = residentKiB(serverPid);
        if (runMs <= 60000)
            minuteOne = atEnd;
        onShards(&LoadShard::quiesce);
        QTimer::singleShot(drainMs, &app, [&] {
            onShards(&LoadShard::stop);
            app.quit();
        });
    });
    app.exec();

    OperationStats stats;
    QList<const LoadTally *> tallies;
    for (int t = 0; t < threads; ++t) {
        workers[t]->quit();
        workers[t]->wait();
        stats.merge(shards[t]->stats);
        tallies << shards[t]->tally.get();
    }
    report(
        parser.value(u"label"_s), members, runMs / 1000, stats, settle(tallies), minuteOne, atEnd);
    return 0;
}
