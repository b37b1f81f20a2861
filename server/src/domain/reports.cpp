/*
 * Files abuse reports and gathers what two members wrote to each other as proof. `file` takes the
 * evidence first, then, in one transaction, finds or opens the day's report and adds an entry to
 * it, unless the same one is there.
 */
#include "reports.h"

#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_safety.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace Reports {

const QStringList &reasons()
{
    static const QStringList codes { u"harcelement"_s, u"fauxprofil"_s, u"contenuchoquant"_s,
        u"mineur"_s, u"autre"_s };
    return codes;
}

// The pair is bound in both orders, so the messages of either member count. With none exchanged,
// both arrays are present but empty.
QByteArray evidence(Database &db, qint64 a, qint64 b)
{
    QJsonArray live;
    QSqlQuery &rows = db.run(Sql::liveBetween, { a, b, b, a });
    const Columns liveColumns(rows);
    const int sender = liveColumns[u"sender_id"_s], kind = liveColumns[u"kind"_s],
              body = liveColumns[u"body"_s], at = liveColumns[u"created_at"_s];
    while (rows.next()) {
        live.append(QJsonObject { { u"de"_s, rows.value(sender).toLongLong() },
            { u"type"_s, rows.value(kind).toInt() }, { u"texte"_s, rows.value(body).toString() },
            { u"le"_s, rows.value(at).toLongLong() } });
    }
    rows.finish();
    QJsonArray mails;
    QSqlQuery &mailRows = db.run(Sql::mailsBetween, { a, b, b, a });
    const Columns mailColumns(mailRows);
    const int mailSender = mailColumns[u"sender_id"_s], mailBody = mailColumns[u"body"_s],
              mailAt = mailColumns[u"created_at"_s];
    while (mailRows.next()) {
        mails.append(QJsonObject { { u"de"_s, mailRows.value(mailSender).toLongLong() },
            { u"texte"_s, mailRows.value(mailBody).toString() },
            { u"le"_s, mailRows.value(mailAt).toLongLong() } });
    }
    mailRows.finish();
    return QJsonDocument(QJsonObject { { u"live"_s, live }, { u"courrier"_s, mails } })
        .toJson(QJsonDocument::Compact);
}

bool file(Database &db, qint64 reporter, qint64 reported, const QString &reason,
    const QString &text, qint64 now)
{
    constexpr qint64 Day = 24 * 3600;
    // Read before the transaction, which is thus not held open meanwhile; a repeated report costs
    // this read too.
    const QString proof = QString::fromUtf8(evidence(db, reporter, reported));
    bool stored = false;
    db.transaction([&] {
        // Makes one reporter's simultaneous filings wait for each other, so that two cannot both
        // find no report. The remainder fits 32 bits; reporters 5 and 2147483652 share key 5 and
        // merely wait needlessly.
        if (db.engine() == Database::Engine::Postgres)
            db.scalar(Sql::lockReportsOf, { reporter % 2147483647 });
        // Whole division numbers the days: 172799 falls in day 1, 172800 in day 2.
        QVariant report = db.scalar(Sql::reportOfDay, { reporter, reported, now / Day });
        if (!report.isValid()) {
            db.run(Sql::insertReport, { reporter, reported, reason, text, proof, now / Day, now });
            // Read back for the new report's number, which the entry needs.
            report = db.scalar(Sql::reportOfDay, { reporter, reported, now / Day });
        } else if (db.scalar(Sql::sameReportEntry, { report, reason, text }).isValid()) {
            // Leaves only the lambda: nothing is written and `stored` stays false.
            return;
        }
        db.run(Sql::insertReportEntry, { report, reason, text, proof, now });
        stored = true;
    });
    return stored;
}

} // namespace Reports
