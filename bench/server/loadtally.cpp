/*
 * Follows each simulated message from sender to reader by a number written into its text. mark()
 * adds the number and records the item, sent() notes whether the server stored it, and received()
 * files the copies by reader. Sender and reader may belong to different threads, so a tally alone
 * can hold an item without its copies. settle() joins the tallies by number and counts the
 * outcomes; it takes no lock, so the threads must have stopped writing by then.
 */
#include "loadtally.h"

#include <QRegularExpression>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
// Shared by all tallies, so that no two threads give out the same number and settle() can merge
// their items without a clash.
std::atomic<quint64> lastMark = 0;
} // namespace

QString LoadTally::mark(Kind kind, const QString &text, const QString &from, const QString &to)
{
    // Incremented before use: the first mark is 1, which leaves 0 free to mean that a text has no
    // mark.
    const quint64 id = ++lastMark;
    items.insert(id, { kind, from, to, m_clock.elapsed() });
    return text + u" [#"_s + QString::number(id) + u']';
}

// For "yes [#8] hello [#5]" this gives 8, the answer's own mark, not that of the quoted message.
quint64 LoadTally::markOf(const QString &text)
{
    // The first mark: an answer quotes the message it answers after its own text.
    // One per thread: a QRegularExpression is not to be shared between threads.
    thread_local const QRegularExpression pattern(u"\\[#(\\d+)\\]"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toULongLong() : 0;
}

void LoadTally::sent(const QString &markedText, bool stored)
{
    // A text without a mark gives 0, which is no item's number, and changes nothing.
    if (const auto it = items.find(markOf(markedText)); it != items.end()) {
        it->state = stored ? Item::Stored : Item::Failed;
        it->storedMs = m_clock.elapsed();
    }
}

void LoadTally::received(const QString &text, const QString &by, const QString &copy)
{
    // The copies form a set, so a poll that shows the same copy again adds nothing; only a
    // different copy identifier makes a second one.
    if (const quint64 id = markOf(text))
        copies[id][by].insert(copy);
}

void LoadTally::duoRead(const QString &by, const QString &partner, qint64 askedAt)
{
    qint64 &last = duoReadAsked[by + u'\n' + partner];
    // Keeps the latest asking time even when answers are handled out of order.
    last = std::max(last, askedAt);
}

void LoadTally::roomRead(const QString &by, qint64 askedAt)
{
    qint64 &last = roomReadAsked[by];
    last = std::max(last, askedAt);
}

void LoadTally::enteredRoom(const QString &pseudo)
{
    // Later entries keep the first time, since settle() takes a member as present from then on.
    if (!roomSince.contains(pseudo))
        roomSince.insert(pseudo, m_clock.elapsed());
}

QHash<Tally::Kind, Delivery> settle(const QList<const LoadTally *> &tallies)
{
    QHash<quint64, LoadTally::Item> items;
    QHash<quint64, QHash<QString, QSet<QString>>> copies;
    QHash<QString, qint64> room, duoRead, roomRead;
    const auto latest = [](QHash<QString, qint64> &into, const QHash<QString, qint64> &from) {
        for (auto it = from.begin(); it != from.end(); ++it)
            into[it.key()] = std::max(into.value(it.key()), it.value());
    };
    for (const LoadTally *t : tallies) {
        latest(duoRead, t->duoReadAsked);
        latest(roomRead, t->roomReadAsked);
        items.insert(t->items);
        for (auto it = t->copies.begin(); it != t->copies.end(); ++it)
            for (auto by = it->begin(); by != it->end(); ++by)
                copies[it.key()][by.key()].unite(by.value());
        room.insert(t->roomSince);
    }
    QHash<Tally::Kind, Delivery> out;
    for (auto it = items.begin(); it != items.end(); ++it) {
        const LoadTally::Item &item = it.value();
        Delivery &d = out[item.kind];
        const auto seen = copies.value(it.key());
        // Items still in Sending when the run ended count as failed too, and their copies are not
        // looked at.
        if (item.state != LoadTally::Item::Stored) {
            ++d.failed;
            continue;
        }
        ++d.sent;
        QSet<QString> expected;
        if (item.kind == Tally::Room) {
            // An item sent at 500 ms is expected by a member who entered at 400, but not by one
            // who entered at 500 or later, nor by its sender.
            for (auto m = room.begin(); m != room.end(); ++m)
                if (m.key() != item.from && m.value() < item.sentMs)
                    expected.insert(m.key());
        } else {
            expected.insert(item.to);
        }
        for (const QString &to : expected) {
            ++d.deliveries;
            const qsizetype n = seen.value(to).size();
            n == 0 ? ++d.lost : ++d.reached;
            // The default of -1 lies before every stored time, so a loss to a reader who never
            // polled counts as after the last read.
            const qint64 lastRead = item.kind == Tally::Room
                ? roomRead.value(to, -1)
                : duoRead.value(to + u'\n' + item.from, -1);
            d.lostAfterLastRead += n == 0
                && (item.kind == Tally::DuoLine || item.kind == Tally::Room)
                && item.storedMs > lastRead;
            // Counts the pair once, whether the reader saw two copies or five.
            d.duplicated += n > 1;
        }
        // Room items are exempt: someone who entered after the sending may well read the message
        // on the board.
        for (auto by = seen.begin(); by != seen.end(); ++by)
            d.misdelivered += item.kind != Tally::Room && !expected.contains(by.key());
    }
    return out;
}
