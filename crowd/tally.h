#pragma once

#include <QString>
#include <QStringList>

/// What a load run counts: every item a member sends, marked in its text so that each copy
/// that reaches a recipient can be told apart. The demo has none.
class Tally {
public:
    enum Kind { Live, DuoLine, Room, Mail };

    virtual ~Tally() = default;
    /// The text to send for a new item from `from` to `to` (the room for Room items).
    virtual QString mark(Kind kind, const QString &text, const QString &from, const QString &to)
        = 0;
    /// The server's answer to the item's request: stored, or failed.
    virtual void sent(const QString &markedText, bool stored) = 0;
    /// A copy of an item reached `by`; `copy` names the copy (a row's number, or the rank of a
    /// repeated line in one answer), so that a second stored copy shows as a duplicate.
    virtual void received(const QString &text, const QString &by, const QString &copy) = 0;
    /// `pseudo` is in the chat room from now on and reads what is written there.
    virtual void enteredRoom(const QString &pseudo) = 0;
    /// The tally's time, for duoRead and roomRead.
    virtual qint64 now() const = 0;
    /// `by`'s poll of his duo with `partner`, asked at `askedAt`, found the duo still on: a
    /// line stored before then that he did not see is lost; one stored after, he never asked for.
    virtual void duoRead(const QString &by, const QString &partner, qint64 askedAt) = 0;
    /// `by`'s poll of the room's board, asked at `askedAt`: the same for room messages.
    virtual void roomRead(const QString &by, qint64 askedAt) = 0;
};
