#pragma once

#include "members.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class Database;

/// The members list's filters, as the codes of the profile; an empty code filters nothing.
struct MemberFilter {
    QString cheveux, yeux, fumeur, matrimoniale, religion, enfants, region;
    std::optional<std::pair<int, int>> birthYears; ///< first and last birth year
};

/// The members list page by page, newest first, and the search by part of a pseudonym; the
/// asker is never listed. Each filter in use narrows the statement, which its index serves.
class MemberList {
public:
    static constexpr int PageSize = 10;

    struct Row {
        MemberSummary member;
        QString ville;
        int birthYear = 0;
    };

    /// `hideSuspended`: some member is suspended, and the lists leave him out.
    explicit MemberList(Database &db, bool hideSuspended = false)
        : m_db(db)
        , m_hideSuspended(hideSuspended)
    {
    }

    qint64 count(qint64 asker, const MemberFilter &filter);
    /// Page 1 is the first; a page beyond the last is empty.
    QList<Row> page(qint64 asker, const MemberFilter &filter, qint64 page);
    /// Pseudonyms holding the text, whatever the case, by pseudonym; the 20 newest members for
    /// the empty text.
    QList<MemberSummary> search(qint64 asker, const QString &text);

private:
    QString hidden(qint64 asker, QVariantList &values);

    Database &m_db;
    bool m_hideSuspended;
};
