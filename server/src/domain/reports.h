#pragma once

#include <QString>
#include <QStringList>

class Database;

/// Reports of abuse: what a member tells about another, kept with the evidence.
namespace Reports {

/// The reason codes a report may carry.
const QStringList &reasons();
/// Stores a report with the last live rows and mails between the two members as evidence;
/// false when the reporter already reported that member on this (UTC) day.
bool file(Database &db, qint64 reporter, qint64 reported, const QString &reason,
    const QString &text, qint64 now);
/// The evidence as stored: a JSON object of the live rows and mails, newest first.
QByteArray evidence(Database &db, qint64 a, qint64 b);

} // namespace Reports
