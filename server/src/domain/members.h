#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Database;
class PhotoStore;
class PollCache;

/// What the lists show of a member.
struct MemberSummary {
    qint64 id = 0;
    QString pseudo;
    QString genre;
    QString region;
    qint64 photo = 0; // slot a, 0 when empty
};

/// A member's profile as stored: codes, not labels.
struct Profile {
    QString pseudo, genre, ville, departement, region;
    int birthYear = 0;
    QString description, origine, religion, cheveux, yeux, taille, poids, fumeur, sportif, interet,
        matrimoniale, enfants, profession;
    std::array<qint64, 4> photos { 0, 0, 0, 0 };
};

/// Member look-ups and the shapes in which results show members.
class Members {
public:
    /// Summaries are kept in `polls`; whoever changes a member's pseudonym, genre, locality or
    /// slot a photo tells it.
    Members(Database &db, PollCache &polls, const QString &baseUrl)
        : m_db(db)
        , m_polls(polls)
        , m_baseUrl(baseUrl)
    {
    }

    static QString pseudoKey(const QString &pseudo) { return pseudo.trimmed().toLower(); }
    /// Pseudonyms are 3 to 25 unaccented letters or digits.
    static bool validPseudo(const QString &pseudo);

    std::optional<qint64> idByPseudo(const QString &pseudo);
    bool exists(qint64 id);
    std::optional<MemberSummary> summary(qint64 id);
    /// The summaries of those members that exist, in one statement, by id.
    QHash<qint64, MemberSummary> summaries(const QList<qint64> &ids);
    QString pseudo(qint64 id);

    /// Full address of a stored photo.
    QString photoUrl(qint64 member, qint64 photo) const;
    /// Slot a's photo, or the placeholder.
    QString listPhotoUrl(const MemberSummary &member) const;
    QString placeholderUrl() const;
    /// The member record: the keys of MemberRecord::keys.
    QJsonObject record(qint64 id);
    std::optional<Profile> profile(qint64 id);
    /// Addresses of the four slots a-d, the empty text for an empty slot.
    std::array<QString, 4> photoUrls(qint64 id, const std::array<qint64, 4> &photos) const;
    /// Photo numbers of the four slots a-d (0 when empty).
    std::array<qint64, 4> photoSlots(qint64 id);
    /// The suspended members as read at most SuspendedReadMs before `steadyMs`: a suspension
    /// comes from the moderation command, which no server process hears of.
    QSet<qint64> suspended(qint64 steadyMs);
    /// As long as a token is kept after its sessions are deleted.
    static constexpr qint64 SuspendedReadMs = 30000;

private:
    static constexpr qsizetype MaxKeys = 100000;
    QHash<qint64, MemberSummary> readSummaries(const QList<qint64> &ids);

    Database &m_db;
    PollCache &m_polls;
    QString m_baseUrl;
    // Pseudonym keys to members as last read, on this thread only; checked against the
    // member's kept summary on use, since a pseudonym may pass to another member.
    QHash<QString, qint64> m_idsByKey;
    QSet<qint64> m_suspended;
    std::optional<qint64> m_suspendedReadAt;
};
