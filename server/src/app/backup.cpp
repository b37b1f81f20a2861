#include "backup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

const QString DataFile = u"velunor.sqlite"_s;
// Besides the database: the photos, the mails not yet handed to a relay and the demo members'
// passwords. Left out: the lock, the WAL files (folded into the copy) and the exports, which a
// member asks for again.
const QStringList KeptEntries { u"photos"_s, u"outbox"_s, u"demo-credentials.txt"_s };

int fail(const QString &message)
{
    std::fprintf(stderr, "velunor-server: %s\n", qPrintable(message));
    return 1;
}

bool isEmptyFolder(const QString &path)
{
    const QDir dir(path);
    return !dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A file that goes away meanwhile (a photo replaced) is no error: the copy holds the database's
// state, whose photos were written before their rows.
bool copyTree(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    if (!source.exists())
        return true;
    if (source.isFile())
        return QFile::copy(from, to) || !QFile::exists(from);
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(
        from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(path, target) && QFile::exists(path))
            return false;
    }
    return true;
}

struct Sqlite {
    sqlite3 *db = nullptr;
    ~Sqlite() { sqlite3_close(db); }
    bool open(const QString &path, int flags)
    {
        const bool opened
            = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr)
            == SQLITE_OK;
        sqlite3_busy_timeout(db, 10'000);
        return opened;
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

// One step over every page: a single read transaction, so the copy is the state of one moment
// while the writers go on (WAL readers do not block them).
bool copyDatabase(const QString &from, const QString &to, QString *error)
{
    Sqlite source, target;
    if (!source.open(from, SQLITE_OPEN_READWRITE)) {
        *error = source.error();
        return false;
    }
    if (!target.open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
        *error = target.error();
        return false;
    }
    sqlite3_backup *backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup) {
        *error = target.error();
        return false;
    }
    int status = SQLITE_OK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        status = sqlite3_backup_step(backup, -1);
        if (status != SQLITE_BUSY && status != SQLITE_LOCKED)
            break;
        QThread::msleep(100);
    }
    sqlite3_backup_finish(backup);
    if (status != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errstr(status));
    return status == SQLITE_DONE;
}

bool intact(const QString &path)
{
    Sqlite db;
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return false;
    sqlite3_stmt *check = nullptr;
    bool ok = sqlite3_prepare_v2(db.db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK
        && sqlite3_step(check) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    return ok;
}

// `--data DIR` and one folder; nothing when the command line is wrong.
std::optional<std::pair<QString, QString>> dataAndFolder(
    const QStringList &arguments, const QString &name)
{
    QCommandLineParser parser;
    const QCommandLineOption data(u"data"_s, u"Data folder."_s, u"folder"_s);
    parser.addOption(data);
    parser.addPositionalArgument(name, name);
    if (!parser.parse(arguments) || !parser.isSet(data) || parser.positionalArguments().size() != 1)
        return std::nullopt;
    return std::pair { parser.value(data), parser.positionalArguments().constFirst() };
}

} // namespace

int runBackup(const QStringList &arguments)
{
    const auto paths = dataAndFolder(arguments, u"DEST"_s);
    if (!paths)
        return fail(u"usage: velunor-server backup --data DIR DEST"_s);
    const auto &[data, dest] = *paths;
    const QString database = QDir(data).filePath(DataFile);
    if (!QFile::exists(database))
        return fail(u"%1 holds no SQLite data (for PostgreSQL use pg_dump)"_s.arg(data));
    if (!isEmptyFolder(dest))
        return fail(u"%1 is not empty"_s.arg(dest));
    QString error;
    if (!QDir().mkpath(dest) || !copyDatabase(database, QDir(dest).filePath(DataFile), &error))
        return fail(u"backup failed: %1"_s.arg(error));
    for (const QString &entry : KeptEntries) {
        if (!copyTree(QDir(data).filePath(entry), QDir(dest).filePath(entry)))
            return fail(u"backup failed: cannot copy %1"_s.arg(entry));
    }
    return 0;
}

int runRestore(const QStringList &arguments)
{
    const auto paths = dataAndFolder(arguments, u"SRC"_s);
    if (!paths)
        return fail(u"usage: velunor-server restore SRC --data DIR"_s);
    const auto &[data, source] = *paths;
    if (!isEmptyFolder(data))
        return fail(u"%1 is not empty: restore goes into a new data folder"_s.arg(data));
    if (!QFile::exists(QDir(source).filePath(DataFile)))
        return fail(u"%1 holds no backup"_s.arg(source));
    if (!copyTree(source, data))
        return fail(u"restore failed: cannot copy into %1"_s.arg(data));
    // Checked in place, so that the backup itself stays untouched.
    if (!intact(QDir(data).filePath(DataFile)))
        return fail(u"the database in %1 is damaged"_s.arg(source));
    return 0;
}
