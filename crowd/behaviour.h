#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// A delay drawn evenly between two bounds, in milliseconds; 0 to 0 means never.
struct Span {
    int minMs = 0;
    int maxMs = 0;
    bool never() const { return maxMs <= 0; }
};

/// What a crowd member says. "{partenaire}" is replaced by the other member's pseudonym.
struct Phrases {
    QStringList answers; ///< answers to a live message
    QStringList openers; ///< a first live message or mail
    QStringList duoLines; ///< lines written in a duo, in this order
    QStringList board; ///< lines written on the chat room's board
    QStringList greetings; ///< on the board, to a member who comes into the room
    QStringList mail; ///< answers to a mail
};

/// How one crowd member behaves: delays, chances and phrases. Every draw comes from the
/// member's own generator seeded from the table's seed, so that a run can be repeated.
struct Behaviour {
    QString pseudo;
    bool room = false; ///< sits in the chat room rather than in the lobby
    QColor mark; ///< the band of the synthetic camera
    int toneHz = 440;
    int lobbyRefreshMs = 10000; ///< the list of connected members, read again

    // Live messages.
    double answerChance = 1.0;
    Span answerDelay { 3000, 7000 };
    Span writeEvery {}; ///< a first live message to someone connected

    // Duo requests and duos.
    double acceptChance = 0.8;
    Span acceptDelay { 2000, 5000 };
    Span askEvery { 90000, 180000 }; ///< a duo request to someone connected
    int askWaitMs = 60000; ///< a request not taken by then is abandoned
    Span lineDelay { 3000, 8000 }; ///< before each line of a duo
    int lines = 2; ///< at most this many lines of one's own in a duo
    Span duoStay { 40000, 70000 }; ///< then the member leaves the duo

    // Chat room.
    Span boardEvery { 25000, 50000 };
    double greetChance = 0.5; ///< greets on the board whoever comes into the room
    Span watchDelay { 3000, 6000 }; ///< before watching someone who is in the room (never: nobody)

    // Mail.
    int mailPollMs = 6000;
    double mailAnswerChance = 1.0;
    Span mailAnswerDelay { 5000, 12000 };
    Span mailEvery {}; ///< a first mail to someone connected

    // Profiles and crushes.
    double visitChance = 0.7; ///< visits the profile of whoever writes or asks
    double crushBackChance = 0.5; ///< answers a visit or a crush with a crush
    int interestPollMs = 15000;

    Phrases phrases;
};

/// The members of a crowd and the seed of their draws.
struct CrowdTable {
    quint32 seed = 1;
    QList<Behaviour> members;

    /// The demo members of scripts/run.sh.
    static CrowdTable demo();
    /// What a simulated member of a load run does (pseudonym and room left to the caller).
    static Behaviour load();
    /// A table in JSON: { "seed": n, "defaults": {fields}, "members": [{ "pseudo": …, fields }] }
    /// where fields are those of Behaviour (spans as [min, max], phrases as arrays of texts);
    /// "defaults" starts from the demo's defaults. Errors are said in `error`.
    static std::optional<CrowdTable> fromJson(const QByteArray &json, QString *error);
};

/// Reads the fields present in `object` into `behaviour`; false with `error` on a bad one.
bool readBehaviour(const QJsonObject &object, Behaviour &behaviour, QString *error);
