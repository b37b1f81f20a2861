/*
 * Registers a member on the running server, then times list pages and pseudonym searches, one
 * request in flight at a time. Each round draws filters and search texts from one seeded generator
 * and sends five requests; each kind of request keeps its times in its own Series until print()
 * sorts them. Search texts are cut from MemberSet pseudonyms, so `members` has to match the count
 * used for seeding. The token from the registration and the list of regions must be there before
 * the first round.
 */
#include "membersmeasure.h"

#include "memberset.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Client {
    quint16 port = 0;
    QByteArray token;
    QNetworkAccessManager network;
    // Counts every failed request, the registration and the warm-up rounds included.
    qint64 errors = 0;

    /// The answer's body, and the time it took in microseconds.
    QByteArray post(const QString &path, const QUrlQuery &form, qint64 *micros = nullptr)
    {
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/api/%2"_s.arg(port).arg(path)));
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        // The local event loop holds the caller here while the network manager works, which keeps
        // requests from overlapping.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (micros)
            *micros = timer.nsecsElapsed() / 1000;
        // A failed request still returns its body and its time, so in a counted round it stands in
        // its series too.
        if (reply->error() != QNetworkReply::NoError)
            ++errors;
        QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }
};

struct Series {
    QString name;
    QList<qint64> micros;
};

void print(const QString &label, int members, Series &s)
{
    std::sort(s.micros.begin(), s.micros.end());
    // Reads the sorted list by rank: with 1,000 times, p50 is index 500 and p99 index 990.
    // std::min keeps the index inside the list; microseconds become milliseconds.
    auto at = [&](double p) {
        return s.micros.isEmpty()
            ? 0.0
            : s.micros.at(std::min<qsizetype>(s.micros.size() - 1, qsizetype(p * s.micros.size())))
                / 1000.0;
    };
    std::printf("%-10s members=%-7d %-34s requests=%-5lld p50=%.2fms p99=%.2fms max=%.2fms\n",
        qPrintable(label), members, qPrintable(s.name), qlonglong(s.micros.size()), at(0.5),
        at(0.99), s.micros.isEmpty() ? 0.0 : s.micros.last() / 1000.0);
}

/// 0 to 3 of the eight filters, most often one or two, with codes from their lists.
QUrlQuery randomFilters(QRandomGenerator &rng, const QStringList &regions)
{
    // The number is how many codes a list has, from 1 up; 0 marks the one whose values come from
    // the server's regions.
    static const std::pair<const char *, int> lists[]
        = { { "cheveuxx", 8 }, { "yeuxx", 6 }, { "fumeurs", 2 }, { "matrimoniales", 6 },
              { "religions", 10 }, { "enfants", 2 }, { "ages", 17 }, { "lesregions", 0 } };
    // Of the ten rolls, 0 gives no filter, 1 to 5 one, 6 to 8 two and 9 three.
    const int roll = rng.bounded(10);
    const int count = roll == 0 ? 0 : roll < 6 ? 1 : roll < 9 ? 2 : 3;
    QUrlQuery form;
    QList<int> picked;
    while (picked.size() < count) {
        const int which = rng.bounded(int(std::size(lists)));
        if (picked.contains(which))
            continue;
        picked << which;
        const auto [name, codes] = lists[which];
        const QString value = codes ? QString::number(1 + rng.bounded(codes))
                                    : regions.at(rng.bounded(int(regions.size())));
        form.addQueryItem(QString::fromLatin1(name), value);
    }
    return form;
}

QString part(QRandomGenerator &rng, int members, int shortest, int longest)
{
    const QString pseudo = MemberSet::pseudonym(rng.bounded(members)).toLower();
    // "lea12" has 5 characters: a length of 6 is cut to 5 and can start only at 0, while a length
    // of 3 can start at 0, 1 or 2.
    const int length
        = std::min<int>(int(pseudo.size()), shortest + rng.bounded(longest - shortest + 1));
    return pseudo.mid(rng.bounded(int(pseudo.size()) - length + 1), length);
}

/// Four of q, w, x, z: every made-up syllable and first name has a vowel between them.
QString absentText(QRandomGenerator &rng)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += u"qwxz"_s.at(rng.bounded(4));
    return text;
}

} // namespace

int measureMembers(quint16 port, int members, int requests, const QString &label)
{
    Client client;
    client.port = port;
    // The seconds modulo 100,000 give runs a new pseudonym until the number comes round again
    // after nearly 28 hours.
    const QJsonObject viewer = QJsonDocument::fromJson(
        client.post(u"insertioninscrits"_s,
            QUrlQuery {
                { u"pseudo"_s,
                    u"Mesureur"_s + QString::number(QDateTime::currentSecsSinceEpoch() % 100000) },
                { u"passe"_s, u"bench1"_s }, { u"genre"_s, u"2"_s }, { u"cherche"_s, u"1"_s },
                { u"annee"_s, u"1990"_s }, { u"codepostal"_s, u"35000"_s },
                { u"ville"_s, u"Rennes"_s } }))
                                   .object();
    client.token = viewer.value(u"token"_s).toString().toLatin1();
    QStringList regions;
    for (const QJsonValue r : QJsonDocument::fromJson(client.post(u"regionale"_s, {})).array())
        regions << r.toObject().value(u"code_region"_s).toString();
    // randomFilters() picks from `regions`, which therefore may not be empty.
    if (client.token.isEmpty() || regions.isEmpty()) {
        std::fprintf(stderr, "the server did not let the benchmark's member in\n");
        return 1;
    }
    static const QRegularExpression pages(u"<nbrepage>([0-9]+)</nbrepage>"_s);
    QRandomGenerator rng(20261224);
    Series first { u"page 1, 0-3 filters"_s, {} }, any { u"any page, 0-3 filters"_s, {} },
        trigrams { u"search, part of 3-6 characters"_s, {} },
        shortPart { u"search, part of 1-2 characters"_s, {} },
        absent { u"search, 4 letters held by nobody"_s, {} };
    // The first rounds warm the server up and are not counted.
    for (int round = -requests / 10; round < requests; ++round) {
        // With 1,000 requests, rounds -100 to -1 are the warm-up; below 10 requests there is none.
        qint64 t = 0;
        QUrlQuery form = randomFilters(rng, regions);
        form.addQueryItem(u"page"_s, u"1"_s);
        const QByteArray body = client.post(u"inscrits"_s, form, &t);
        if (round >= 0)
            first.micros << t;
        // An answer without a page count captures nothing, which reads as 0 and is raised to 1.
        const int last = std::max(1, pages.match(QString::fromUtf8(body)).captured(1).toInt());
        form.removeAllQueryItems(u"page"_s);
        form.addQueryItem(u"page"_s, QString::number(1 + rng.bounded(last)));
        client.post(u"inscrits"_s, form, &t);
        if (round >= 0)
            any.micros << t;
        // The braced list is evaluated left to right, so the three texts take their draws in a
        // fixed order.
        for (auto [series, text] : { std::pair { &trigrams, part(rng, members, 3, 6) },
                 std::pair { &shortPart, part(rng, members, 1, 2) },
                 std::pair { &absent, absentText(rng) } }) {
            client.post(u"recuppseudo"_s, QUrlQuery { { u"pseudo"_s, text } }, &t);
            if (round >= 0)
                series->micros << t;
        }
    }
    for (Series *s : { &first, &any, &trigrams, &shortPart, &absent })
        print(label, members, *s);
    if (client.errors)
        std::printf("%-10s errors=%lld\n", qPrintable(label), client.errors);
    return client.errors ? 1 : 0;
}
