/*
 * Builds the lobby's XML by joining one kept fragment per member, in the order of the ids asked
 * for. Fragments are spread over shards with a mutex each; misses are gathered first, then read in
 * one call with no lock held, so a slow read does not hold up other threads. Two threads may
 * render the same row at once, and the later insert stays.
 */
#include "lobbyrows.h"

#include "members.h"
#include "metrics/hooks.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

QByteArray render(const MemberSummary &member, const Members &members)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(u"connecte"_s);
    writer.writeTextElement(u"pseudo"_s, member.pseudo);
    writer.writeTextElement(u"photo"_s, members.listPhotoUrl(member));
    writer.writeTextElement(u"region"_s, member.region);
    writer.writeTextElement(u"genre"_s, member.genre);
    writer.writeTextElement(u"indice"_s, QString::number(member.id));
    writer.writeEndElement();
    return xml;
}

} // namespace

QByteArray LobbyRows::rows(const QList<qint64> &ids, Members &members, qint64 nowMs)
{
    // Indexed like ids, so rows filled in later still land in their place.
    QList<QByteArray> found(ids.size());
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        Shard &shard = shardOf(ids[i]);
        QMutexLocker lock(&shard.mutex);
        const auto it = shard.rows.constFind(ids[i]);
        // A row kept at 10,000 serves from 10,000 to 11,999; one dated after nowMs counts as
        // missing, as when the clock has gone back.
        const bool hit = it != shard.rows.cend() && nowMs - it->at < LifeMs && nowMs >= it->at;
        Metrics::caches.lobbyRows.look(hit);
        if (hit)
            found[i] = it->xml;
        else
            missing.append(i);
    }
    if (!missing.isEmpty()) {
        QList<qint64> wanted;
        wanted.reserve(missing.size());
        for (qsizetype i : std::as_const(missing))
            wanted.append(ids[i]);
        const QHash<qint64, MemberSummary> read = members.summaries(wanted);
        for (qsizetype i : std::as_const(missing)) {
            const auto it = read.constFind(ids[i]);
            // A missing member is kept as an empty row too: it adds nothing to the join and spares
            // a new read until it ages out.
            found[i] = it == read.cend() ? QByteArray() : render(*it, members);
            Shard &shard = shardOf(ids[i]);
            QMutexLocker lock(&shard.mutex);
            shard.rows.insert(ids[i], { found[i], nowMs });
            if (shard.rows.size() > shard.pruneAt) {
                shard.rows.removeIf([nowMs](auto row) { return nowMs - row->at >= LifeMs; });
                // Doubling keeps a shard full of fresh rows from being scanned at each insert:
                // 3,000 survivors put the next pruning above 6,000, while 1,000 leave it at 4,096.
                shard.pruneAt = std::max<qsizetype>(4096, 2 * shard.rows.size());
            }
        }
    }
    return found.join();
}

void LobbyRows::forget(qint64 member)
{
    Shard &shard = shardOf(member);
    QMutexLocker lock(&shard.mutex);
    shard.rows.remove(member);
}
