// The member's data export: an archive of everything the service holds about him, once an hour.
#include "accountcare.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/services.h"
#include "domain/dataexport.h"
#include "storage/sql_account.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

namespace {

constexpr qint64 ExportEverySeconds = 3600;

/// The owner-only folder where archives are written before they are sent; what a crash left
/// there goes at the next export.
QDir exportFolder(const QString &dataDir)
{
    QDir dir(dataDir);
    dir.mkpath(u"exports"_s);
    dir.cd(u"exports"_s);
    QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-ExportEverySeconds);
    for (const QFileInfo &old : dir.entryInfoList(QDir::Files)) {
        if (old.lastModified() < stale)
            QFile::remove(old.filePath());
    }
    return dir;
}

/// The archive, read back from its file, which goes at once. The front sends whole answers,
/// so the file is what keeps the archive out of memory while it is made.
QByteArray archive(Services &s, qint64 member)
{
    const QString path
        = exportFolder(s.config.dataDir)
              .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".zip"_L1);
    QByteArray bytes;
    if (DataExport::write(s, member, path)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    QFile::remove(path);
    return bytes;
}

QHttpServerResponse exportdonnees(Call &call)
{
    Services &s = call.services;
    const qint64 now = s.clock.epochSeconds();
    // One export an hour, counted across processes by the member's row.
    if (s.db.run(Sql::takeExport, { now, call.member, now - ExportEverySeconds }).numRowsAffected()
        == 0) {
        const qint64 at = s.db.scalar(Sql::exportedAt, { call.member }).toLongLong();
        return AccountCare::throttled((at + ExportEverySeconds - now) * 1000);
    }
    const QByteArray bytes = archive(s, call.member);
    if (bytes.isEmpty()) {
        s.db.run(Sql::giveBackExport, { call.member });
        return Reply::error(Status::InternalServerError, u"archive impossible"_s);
    }
    QHttpServerResponse response("application/zip", bytes);
    response.setHeader("Content-Disposition", R"(attachment; filename="velunor-donnees.zip")");
    response.setHeader("Cache-Control", "no-store");
    return response;
}

} // namespace

void addExportOperations(Operations &ops)
{
    Operation op = memberOp(u"exportdonnees"_s, exportdonnees);
    op.pool = Pool::Writes; // a long read: off the serving threads, never kept for a resend
    ops.push_back(op);
}
