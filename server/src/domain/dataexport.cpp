/*
 * Writes one member's data to a zip archive: a readme, one JSON file per kind of data, and the
 * photos. Query results become JSON arrays, which `Archive` hands to libzip as entries; libzip
 * records them as they are added and writes the file when the archive is closed. The steps of the
 * export are chained so that the first failure skips the rest, and an archive that was not closed
 * is then discarded.
 */
#include "dataexport.h"

#include "auth/tokens.h"
#include "core/services.h"
#include "domain/members.h"
#include "live/roomstate.h"
#include "photos/photostore.h"
#include "storage/database.h"
#include "storage/sql_account.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>

#include <list>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

constexpr char Readme[]
    = "Vos donnees chez velunor\n"
      "========================\n\n"
      "Cette archive contient tout ce que le service garde a votre sujet, un fichier par sorte\n"
      "de donnees (format JSON, dates en secondes depuis le 1er janvier 1970, UTC) :\n\n"
      "- profil.json : votre profil ;\n"
      "- photos.json et le dossier photos/ : vos photos ;\n"
      "- messages_directs.json : les messages en direct envoyes et recus ;\n"
      "- duos.json : vos duos et leurs lignes ;\n"
      "- courrier.json : le courrier envoye et recu ;\n"
      "- coups_de_coeur_et_visites.json : les coups de coeur et visites, dans les deux sens ;\n"
      "- salon.json : vos messages dans le salon ;\n"
      "- blocages.json : les membres que vous bloquez ;\n"
      "- signalements.json : les signalements que vous avez faits ;\n"
      "- connexions.json : votre inscription, votre derniere connexion et vos sessions.\n\n"
      "Des autres membres, l'archive ne montre que ce que vous avez echange avec eux.\n";

// Column names become the JSON keys, so the names chosen in the SQL are part of the archive's
// format. Code below also reads some of them back, such as `numero` and `emplacement`.
QJsonArray rows(Database &db, const char *sql, const QVariantList &values)
{
    QJsonArray out;
    QSqlQuery &query = db.run(sql, values);
    const QSqlRecord record = query.record();
    while (query.next()) {
        QJsonObject row;
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            row.insert(name, QJsonValue::fromVariant(query.value(name)));
        }
        out.append(row);
    }
    // Releases the result set once its rows have been copied out.
    query.finish();
    return out;
}

/// The archive being made: the texts stay alive until zip_close reads them.
class Archive {
public:
    // Truncation starts from an empty archive even when a file already exists at the path. On
    // failure the handle stays null, so `isOpen` must be checked before anything is added.
    explicit Archive(const QString &path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    }
    // Reached with a live handle when the export failed or was abandoned: discarding frees it
    // without writing the changes.
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    bool addText(const char *name, QByteArray text)
    {
        const QByteArray &kept = m_texts.emplace_back(std::move(text));
        // The final 0 tells libzip not to free the bytes. It keeps just a pointer to them, so the
        // entry in `m_texts` must stay unchanged until the archive is closed.
        zip_source_t *source
            = zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0);
        return add(name, source);
    }
    bool addJson(const char *name, const QJsonValue &value)
    {
        const QJsonDocument doc
            = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
        return addText(name, doc.toJson(QJsonDocument::Indented));
    }
    /// A file read from disk when the archive is closed, not before.
    bool addFile(const QString &name, const QString &file)
    {
        // 0 and -1 take the file from its start to its end. A file that has gone by the time of
        // closing makes the close fail.
        zip_source_t *source = zip_source_file(m_zip, QFile::encodeName(file).constData(), 0, -1);
        return add(name.toUtf8().constData(), source);
    }
    bool close()
    {
        // zip_close frees the handle when it succeeds, so it is cleared to keep the destructor
        // from discarding it again. After a failure the handle is still ours to discard.
        const bool done = zip_close(m_zip) == 0;
        if (done)
            m_zip = nullptr;
        return done;
    }

private:
    bool add(const char *name, zip_source_t *source)
    {
        if (!source)
            return false;
        // A successful add passes the source to libzip; after a failed one it still belongs to us
        // and must be freed. An entry of the same name is replaced.
        if (zip_file_add(m_zip, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return false;
        }
        return true;
    }
    zip_t *m_zip = nullptr;
    std::list<QByteArray> m_texts;
};

QJsonArray duosWithLines(Services &s, qint64 member)
{
    QJsonArray duos = rows(s.db, Sql::exportDuos, { member, member });
    for (auto it = duos.begin(); it != duos.end(); ++it) {
        // This is a copy of the array's element, so it is put back once the lines are added.
        QJsonObject duo = it->toObject();
        const QStringList lines = s.room.duoLines(duo.value(u"numero"_s).toVariant().toLongLong());
        duo.insert(u"lignes"_s, QJsonArray::fromStringList(lines));
        *it = duo;
    }
    return duos;
}

bool addPhotos(Archive &zip, Services &s, qint64 member)
{
    const QJsonArray photos = rows(s.db, Sql::exportPhotos, { member });
    for (const QJsonValue photo : photos) {
        const QJsonObject p = photo.toObject();
        const qint64 number = p.value(u"numero"_s).toVariant().toLongLong();
        // Drops the first seven characters of the relative url; what remains is split at the
        // slashes into the three parts that `fileFor` takes.
        const QString url = PhotoStore::relativeUrl(member, number).mid(7);
        const auto file = s.photos.fileFor(
            url.section(u'/', 0, 0), url.section(u'/', 1, 1), url.section(u'/', 2, 2));
        // A photo whose file is not found is left out of the folder but stays listed in
        // photos.json; failing to add a found file stops the export.
        if (file
            && !zip.addFile(u"photos/%1.jpg"_s.arg(p.value(u"emplacement"_s).toString()), *file))
            return false;
    }
    return zip.addJson("photos.json", photos);
}

} // namespace

bool DataExport::write(Services &s, qint64 member, const QString &path)
{
    Database &db = s.db;
    Archive zip(path);
    if (!zip.isOpen())
        return false;
    QJsonObject profile = s.members.record(member);
    const QJsonArray dates = rows(db, Sql::exportAccountDates, { member });
    // Without a row of dates the object starts empty, and connexions.json still gets its sessions.
    QJsonObject signIns = dates.isEmpty() ? QJsonObject() : dates.first().toObject();
    signIns.insert(
        u"sessions"_s, rows(db, Sql::exportSessions, { Tokens::LifetimeSeconds, member }));
    const bool written = zip.addText("LISEZMOI.txt", QByteArray(Readme))
        && zip.addJson("profil.json", profile) && addPhotos(zip, s, member)
        && zip.addJson("messages_directs.json", rows(db, Sql::exportLive, { member, member }))
        && zip.addJson("duos.json", duosWithLines(s, member))
        && zip.addJson("courrier.json", rows(db, Sql::exportMails, { member, member }))
        && zip.addJson(
            "coups_de_coeur_et_visites.json", rows(db, Sql::exportInterests, { member, member }))
        && zip.addJson("salon.json", rows(db, Sql::exportRoom, { member }))
        && zip.addJson("blocages.json", rows(db, Sql::exportBlocks, { member }))
        && zip.addJson("signalements.json", rows(db, Sql::exportReports, { member }))
        && zip.addJson("connexions.json", signIns);
    // The permissions come last because the finished archive is at `path` only once it is closed;
    // failing to set them counts as a failed export.
    return written && zip.close()
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
