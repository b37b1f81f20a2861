// Load run against a reference server (or any HTTP server) on loopback: N simulated lobby
// members for a fixed time; prints requests per second, latency percentiles and errors.
#include "poller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

/// Registers `count` members, a few at a time, and returns their tokens.
QList<QByteArray> registerMembers(quint16 port, int count)
{
    QNetworkAccessManager network;
    QList<QByteArray> tokens;
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    int next = 0, pending = 0;
    QEventLoop loop;
    std::function<void()> more = [&] {
        while (pending < 16 && next < count) {
            const QByteArray body = "pseudo=b" + run.toLatin1() + "x" + QByteArray::number(next++)
                + "&passe=bench1&genre=1&cherche=2&annee=1990&codepostal=35000&ville=Rennes";
            QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/api/insertioninscrits"_s.arg(port)));
            request.setHeader(
                QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
            QNetworkReply *reply = network.post(request, body);
            ++pending;
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                tokens.append(QJsonDocument::fromJson(reply->readAll())
                                  .object()
                                  .value(u"token"_s)
                                  .toString()
                                  .toLatin1());
                reply->deleteLater();
                --pending;
                if (next < count)
                    more();
                else if (pending == 0)
                    loop.quit();
            });
        }
    };
    more();
    loop.exec();
    tokens.removeAll(QByteArray());
    return tokens;
}

qint64 percentile(const QList<qint64> &sorted, double p)
{
    return sorted.isEmpty()
        ? 0
        : sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(p * sorted.size())));
}

} // namespace

int main(int argc, char *argv[])
{
    // The plain poll() dispatcher costs the client less than the GLib one with thousands of
    // sockets; the client must not be what is measured.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({ { u"port"_s, u"Server port on 127.0.0.1."_s, u"port"_s },
        { u"members"_s, u"Simulated members."_s, u"n"_s, u"100"_s },
        { u"seconds"_s, u"Length of the run."_s, u"s"_s, u"20"_s },
        { u"threads"_s, u"Client threads."_s, u"n"_s, u"4"_s },
        { u"label"_s, u"Name of the run in the output."_s, u"text"_s, u"run"_s },
        { u"no-auth"_s, u"Send no token (for a server answering a fixed {})."_s } });
    parser.process(app);
    const quint16 port = parser.value(u"port"_s).toUShort();
    const int members = parser.value(u"members"_s).toInt();
    const int threads = std::max(1, parser.value(u"threads"_s).toInt());
    const qint64 durationMs = parser.value(u"seconds"_s).toLongLong() * 1000;
    QList<QByteArray> tokens
        = parser.isSet(u"no-auth"_s) ? QList<QByteArray>(members) : registerMembers(port, members);
    if (tokens.size() < members) {
        std::fprintf(
            stderr, "only %lld of %d members could register\n", qlonglong(tokens.size()), members);
        return 1;
    }
    QList<QThread *> workers;
    QList<Poller *> pollers;
    int done = 0;
    for (int t = 0; t < threads; ++t) {
        auto *thread = new QThread;
        auto *poller = new Poller(port,
            tokens.mid(t * members / threads, (t + 1) * members / threads - t * members / threads),
            durationMs);
        poller->moveToThread(thread);
        QObject::connect(thread, &QThread::started, poller, &Poller::start);
        QObject::connect(
            poller, &Poller::finished, &app,
            [&] {
                if (++done == threads)
                    app.quit();
            },
            Qt::QueuedConnection);
        workers << thread;
        pollers << poller;
        thread->start();
    }
    app.exec();
    QList<qint64> latencies;
    qint64 errors = 0;
    for (int t = 0; t < threads; ++t) {
        workers[t]->quit();
        workers[t]->wait();
        latencies += pollers[t]->stats().latenciesUs;
        errors += pollers[t]->stats().errors;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("%-22s members=%-5d seconds=%lld requests=%lld req/s=%.0f p50=%.2fms p99=%.2fms "
                "max=%.2fms errors=%lld\n",
        qPrintable(parser.value(u"label"_s)), members, durationMs / 1000,
        qlonglong(latencies.size()), latencies.size() * 1000.0 / durationMs,
        percentile(latencies, 0.50) / 1000.0, percentile(latencies, 0.99) / 1000.0,
        (latencies.isEmpty() ? 0 : latencies.last()) / 1000.0, errors);
    return 0;
}
