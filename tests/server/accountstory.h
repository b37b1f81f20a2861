#pragma once

#include "serverfixture.h"

#include <QStringList>

/// A member, Zoeline, who has lived on the service with Bob (live messages, a duo, mail, crushes
/// and visits both ways, the chat room, photos) and with Carl (she blocks and reports him), and
/// whom Bob reports. Her data, all of it, is what an export holds and a deletion erases.
struct AccountStory {
    static constexpr char Pseudo[] = "Zoeline";
    static constexpr char Mail[] = "zoeline.perso@example.org";
    /// What Bob writes to Carl, which is none of hers.
    static constexpr char Others[] = "entre Bob et Carl seulement";

    explicit AccountStory(ServerFixture &server);
    /// The fields of `modifprofil` for a profile in Lyon with that e-mail address.
    static Fields profile(const QString &pseudo, const QString &mail);
    /// Plays the story; false with a failure message when a step was refused.
    bool play(QString *failure);

    ServerFixture &server;
    QString bob, carl, zoe; // tokens
    QString zoeNumber, bobNumber;
    QStringList zoePhotos, bobPhotos; // photo files under the data folder
};

/// Whatever in the storage, the photo folder and Redis still names a member.
struct Traces {
    /// "table.column" of every value naming the member; kept_reports is listed too.
    static QStringList inTables(ServerFixture &server, qint64 member, const QStringList &texts);
    /// Redis keys and values naming the member; empty when the live state is not in Redis.
    static QStringList inRedis(ServerFixture &server, qint64 member, const QStringList &texts);
};
