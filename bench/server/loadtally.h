#pragma once

#include "tally.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>

/// The items of one thread's members, and the copies that reached them; the threads' tallies
/// are put together once the run is over.
class LoadTally final : public Tally {
public:
    explicit LoadTally(const QElapsedTimer &clock)
        : m_clock(clock)
    {
    }
    QString mark(Kind kind, const QString &text, const QString &from, const QString &to) override;
    void sent(const QString &markedText, bool stored) override;
    void received(const QString &text, const QString &by, const QString &copy) override;
    void enteredRoom(const QString &pseudo) override;
    qint64 now() const override { return m_clock.elapsed(); }
    void duoRead(const QString &by, const QString &partner, qint64 askedAt) override;
    void roomRead(const QString &by, qint64 askedAt) override;

    /// The number an item's text carries, or 0.
    static quint64 markOf(const QString &text);

    struct Item {
        Kind kind;
        QString from, to;
        qint64 sentMs;
        qint64 storedMs = -1; ///< when the answer that stored it came
        enum { Sending, Stored, Failed } state = Sending;
    };
    QHash<quint64, Item> items;
    QHash<quint64, QHash<QString, QSet<QString>>> copies; ///< item, receiver, copies
    QHash<QString, qint64> roomSince; ///< member, first entry into the room
    /// "reader\npartner": when the reader's last poll that found their duo on was asked
    QHash<QString, qint64> duoReadAsked;
    QHash<QString, qint64> roomReadAsked; ///< reader: when his last board poll was asked

private:
    const QElapsedTimer &m_clock;
};

/// What became of the items of one kind.
struct Delivery {
    qint64 sent = 0; ///< stored by the server
    qint64 failed = 0; ///< not stored, or no answer
    qint64 deliveries = 0; ///< item and recipient pairs expected
    qint64 reached = 0;
    qint64 lost = 0;
    qint64 duplicated = 0; ///< pairs that saw more than one stored copy
    qint64 misdelivered = 0; ///< copies seen by a member who was not a recipient
    /// Lost duo lines stored after the partner's last poll that found the duo on was asked:
    /// the duo ended (one left, or the server judged one gone) before he asked again; lost
    /// room messages stored after the reader's last poll of the board.
    qint64 lostAfterLastRead = 0;
};

/// Puts the threads' tallies together and counts, kind by kind. A room item is expected by
/// every other member already in the room when it was sent.
QHash<Tally::Kind, Delivery> settle(const QList<const LoadTally *> &tallies);
