#pragma once

#include <QString>
#include <QStringList>

class Database;

/// Reports of abuse: what a member tells about another, kept with the evidence.
namespace Reports {

/// The reason codes a report may carry.
const QStringList &reasons();
/// Adds a reason and comment, with the last live rows and mails between the two members as
/// evidence, to the reporter's report of that member for this (UTC) day, opening it when there
/// is none; false when that day's report already holds the same reason and comment.
bool file(Database &db, qint64 reporter, qint64 reported, const QString &reason,
    const QString &text, qint64 now);
/// The evidence as stored: a JSON object of the live rows and mails, newest first.
QByteArray evidence(Database &db, qint64 a, qint64 b);

} // namespace Reports
