/*
 * Plays a fixed history between three accounts over HTTP, then looks for what the storage still
 * keeps about one of them. The constructor only keeps the server; play() signs the accounts up,
 * stores their tokens and numbers, posts the steps in order and sorts the photo files by owner.
 * The two searches in Traces hold no state: they take a member number and a list of texts, and
 * read the database or Redis directly. A hit is either the number in a place that refers to
 * members or one of the texts inside a value. Both return the places found, so an empty list means
 * that nothing matched.
 */
#include "accountstory.h"

#include "storage/database.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// The buffer must be open for writing before save() can encode into it. The Base64 comes out as
// one line, without the line feeds a client may add.
QString jpegBase64()
{
    QImage image(QSize(120, 90), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return QString::fromLatin1(bytes.toBase64());
}

// The three zeros give even a one-digit number four digits to cut from. Number 7 becomes "0007",
// hence chiffre1 "07" and chiffre2 "00"; number 1234 becomes "0001234", hence "34" and "12".
// play() reads these two fields by position, so their order in the list matters.
Fields photoUpload(const QString &number)
{
    const QString padded = u"000"_s + number;
    return { { u"image"_s, jpegBase64() }, { u"chiffre1"_s, padded.right(2) },
        { u"chiffre2"_s, padded.right(4).left(2) }, { u"indice"_s, number } };
}

// Paths start with `dataDir` as given and come in no particular order, since the iterator does not
// sort.
QStringList photoFiles(const QString &dataDir)
{
    QStringList files;
    QDirIterator it(dataDir + u"/photos"_s, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Tells whether a number in this column is a member's. A plain `id` counts in `members` alone, as
// elsewhere it numbers the table's own rows; without that test, row 7 of another table would pass
// for member 7.
bool namesMember(const QString &column, const QString &table)
{
    if (column == "id"_L1)
        return table == "members"_L1;
    // Columns ending in `_id` that are not compared with the member's number. A new column of that
    // ending is searched unless it is added here.
    static const QStringList others { u"duo_id"_s, u"report_id"_s, u"locality_id"_s };
    return column.endsWith("_id"_L1) && !others.contains(column);
}

// Matches a text anywhere in the value, whatever its case. An empty string in `texts` would match
// every value, while an empty list matches none.
bool holdsText(const QString &value, const QStringList &texts)
{
    for (const QString &text : texts) {
        if (value.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

Fields AccountStory::profile(const QString &pseudo, const QString &mail)
{
    return { { u"pseudo"_s, pseudo }, { u"mail"_s, mail }, { u"profession"_s, u"infirmier"_s },
        { u"description"_s, u"Calme"_s }, { u"telephone"_s, QString() }, { u"ville"_s, u"Lyon"_s },
        { u"codepostal"_s, u"69003"_s }, { u"naissance"_s, u"1980"_s }, { u"taille"_s, u"170"_s },
        { u"poids"_s, u"60"_s }, { u"religion"_s, u"8"_s }, { u"origines"_s, u"1"_s },
        { u"cheveuxx"_s, u"1"_s }, { u"yeuxx"_s, u"2"_s }, { u"fumeurs"_s, u"2"_s },
        { u"sportifs"_s, u"1"_s }, { u"enfants"_s, u"2"_s }, { u"loisirs"_s, u"5"_s },
        { u"matrimoniales"_s, u"1"_s } };
}

// Keeps a reference, so the fixture must outlive the story.
AccountStory::AccountStory(ServerFixture &s)
    : server(s)
{
}

// Stops at the first refused step: the earlier ones stay done on the server, and the photo lists
// are not filled.
bool AccountStory::play(QString *failure)
{
    const QString zoeline = QString::fromLatin1(Pseudo);
    bob = server.signUp(u"Bob"_s);
    carl = server.signUp(u"Carl"_s);
    zoe = server.signUp(zoeline, u"2"_s);
    zoeNumber = server.memberNumber(zoeline);
    bobNumber = server.memberNumber(u"Bob"_s);
    const QString bobPseudo = u"Bob"_s;
    // `token` decides who acts in the step; `what` only labels the failure message.
    struct Step {
        const char *what;
        QString token;
        QString path;
        Fields fields;
    };
    // The order matters to the story: Zoeline asks for the duo before Bob accepts it, and their
    // duo lines come after. Carl never acts here, he is only written to, reported and blocked, so
    // no step uses his token.
    const QList<Step> steps {
        { "profile", zoe, u"modifprofil"_s, profile(zoeline, QString::fromLatin1(Mail)) },
        { "her photo", zoe, u"envoi"_s, photoUpload(zoeNumber) },
        { "his photo", bob, u"envoi"_s, photoUpload(bobNumber) },
        { "live to", zoe, u"areacontacter"_s,
            { { u"pseudo"_s, bobPseudo }, { u"message"_s, u"coucou Bob"_s } } },
        { "live from", bob, u"areacontacter"_s,
            { { u"pseudo"_s, zoeline }, { u"message"_s, u"bonsoir toi"_s } } },
        { "duo asked", zoe, u"demandeduolive"_s, { { u"pseudo"_s, bobPseudo } } },
        { "duo taken", bob, u"acceptationduo"_s, { { u"auteur"_s, zoeline } } },
        { "duo line to", zoe, u"envoimessageduo"_s,
            { { u"partenaire"_s, bobPseudo }, { u"message"_s, u"on se voit"_s } } },
        { "duo line from", bob, u"envoimessageduo"_s,
            { { u"partenaire"_s, zoeline }, { u"message"_s, u"je te vois"_s } } },
        { "mail to", zoe, u"lecontacterbal"_s,
            { { u"pseudo"_s, bobPseudo }, { u"textarea"_s, u"une lettre pour Bob"_s } } },
        { "mail from", bob, u"lecontacterbal"_s,
            { { u"pseudo"_s, zoeline }, { u"textarea"_s, u"une reponse de Bob"_s } } },
        { "crush to", zoe, u"requetecoupdecoeur"_s, { { u"pseudo"_s, bobPseudo } } },
        { "crush from", bob, u"requetecoupdecoeur"_s, { { u"pseudo"_s, zoeline } } },
        { "visit from", bob, u"voirprofil/recupprofil"_s, { { u"pseudo"_s, zoeline } } },
        { "room", zoe, u"insertionpseudodanschatroom"_s, {} },
        { "room cam", zoe, u"camoupascam"_s, { { u"cam"_s, u"1"_s } } },
        { "room line", zoe, u"jenvoimonmessage"_s, { { u"message"_s, u"bonsoir la salle"_s } } },
        { "room him", bob, u"insertionpseudodanschatroom"_s, {} },
        { "he watches", bob, u"ilaunecamoupas"_s,
            { { u"infocam"_s, u"cam1"_s }, { u"pseudo"_s, zoeline } } },
        { "she watches", zoe, u"ilaunecamoupas"_s,
            { { u"infocam"_s, u"cam1"_s }, { u"pseudo"_s, bobPseudo } } },
        { "her report", zoe, u"signaler"_s,
            { { u"pseudo"_s, u"Carl"_s }, { u"motif"_s, u"autre"_s },
                { u"commentaire"_s, u"il insiste"_s } } },
        { "her block", zoe, u"bloquer"_s, { { u"pseudo"_s, u"Carl"_s } } },
        { "between others", bob, u"lecontacterbal"_s,
            { { u"pseudo"_s, u"Carl"_s }, { u"textarea"_s, QString::fromLatin1(Others) } } },
        { "his report", bob, u"signaler"_s,
            { { u"pseudo"_s, zoeline }, { u"motif"_s, u"harcelement"_s },
                { u"commentaire"_s, u"elle m'ecrit sans cesse"_s } } },
    };
    for (const Step &step : steps) {
        const HttpReply reply = server.post(step.path, step.fields, step.token);
        if (reply.status != 200) {
            *failure = u"%1: %2 %3"_s.arg(QString::fromLatin1(step.what))
                           .arg(reply.status)
                           .arg(QString::fromUtf8(reply.body));
            return false;
        }
    }
    // A wrong password leaves a count of her pseudonym in the sign-in limits.
    server.post(u"loginpseudo"_s, { { u"pseudo"_s, zoeline }, { u"passe"_s, u"oublie1"_s } });
    const QString dataDir = server.config().dataDir;
    // Built again only for its two folder parts; the picture in it is not used.
    const Fields bobParts = photoUpload(bobNumber);
    // The folder takes chiffre2 first, then chiffre1: member 12 gives "/photos/00/12/". The
    // slashes at both ends make contains() match whole folder names.
    const QString bobFolder = u"/photos/%1/%2/"_s.arg(bobParts.at(2).second, bobParts.at(1).second);
    // Whatever is not in Bob's folder is counted as Zoeline's, which relies on these two being the
    // only members with photos in this data folder.
    for (const QString &file : photoFiles(dataDir)) {
        if (!file.endsWith(u"/defaut.jpg"_s)) // the placeholder
            (file.contains(bobFolder) ? bobPhotos : zoePhotos) << file;
    }
    return true;
}

// Reads every row of every table, so a table or column added later is searched without a change
// here.
QStringList Traces::inTables(ServerFixture &server, qint64 member, const QStringList &texts)
{
    Database &db = server.db();
    const bool sqlite = db.engine() == Database::Engine::Sqlite;
    QStringList tables;
    // The table names are all copied before the next query is composed, so the loop below does not
    // depend on this result staying open.
    QSqlQuery &names = db.runComposed(sqlite
            ? u"SELECT name FROM sqlite_master WHERE type = 'table'"_s
            : u"SELECT table_name AS name FROM information_schema.tables "
              "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"_s,
        {});
    while (names.next())
        tables << names.value(u"name"_s).toString();
    names.finish();
    QStringList found;
    for (const QString &table : std::as_const(tables)) {
        QSqlQuery &rows = db.runComposed(u"SELECT * FROM "_s + table, {});
        const QSqlRecord record = rows.record();
        while (rows.next()) {
            for (int i = 0; i < record.count(); ++i) {
                const QString column = record.fieldName(i);
                const QVariant value = rows.value(column);
                // The number is compared only in columns that refer to members, the texts in all
                // of them. NULL and non-numeric values convert to 0, so `member` must be a real,
                // non-zero number.
                if ((namesMember(column, table) && value.toLongLong() == member)
                    || holdsText(value.toString(), texts))
                    found << table + u'.' + column;
            }
        }
        rows.finish();
    }
    // Many rows can match in one column; the caller gets each "table.column" once.
    found.removeDuplicates();
    return found;
}

// Each result is a line of the script's output, marked "K " for a key or "V " for an element. A
// failed redis-cli also gives one entry, so a failure cannot pass for an empty result.
QStringList Traces::inRedis(ServerFixture &server, qint64 member, const QStringList &texts)
{
    const ServerConfig config = server.config();
    if (config.redisAddress.isEmpty())
        return {};
    // Every key of the service's prefix, then each of its elements, one a line.
    static const char script[] = "local out = {} "
                                 "for _, k in ipairs(redis.call('KEYS', ARGV[1] .. '*')) do "
                                 "  table.insert(out, 'K ' .. k) "
                                 "  local t = redis.call('TYPE', k).ok local v = {} "
                                 "  if t == 'string' then v = { redis.call('GET', k) } "
                                 "  elseif t == 'zset' or t == 'list' then v = redis.call(t == "
                                 "'zset' and 'ZRANGE' or 'LRANGE', k, 0, -1) "
                                 "  elseif t == 'set' then v = redis.call('SMEMBERS', k) "
                                 "  elseif t == 'hash' then v = redis.call('HGETALL', k) end "
                                 "  for _, e in ipairs(v) do table.insert(out, 'V ' .. e) end "
                                 "end return table.concat(out, '\\n')";
    QProcess cli;
    // The "0" tells EVAL that no key names follow, which makes the prefix ARGV[1]. With --raw the
    // line feeds between entries arrive as such instead of escaped, and the split below needs
    // them.
    cli.start(u"redis-cli"_s,
        { u"-h"_s, config.redisAddress.section(u':', 0, 0), u"-p"_s,
            config.redisAddress.section(u':', 1), u"--user"_s, config.redisUser, u"--pass"_s,
            QString::fromUtf8(config.redisPassword), u"--no-auth-warning"_s, u"--raw"_s, u"EVAL"_s,
            QString::fromLatin1(script), u"0"_s, config.redisPrefix });
    if (!cli.waitForFinished(10000) || cli.exitCode() != 0)
        return { u"redis-cli failed: "_s + QString::fromUtf8(cli.readAllStandardError()) };
    QStringList found;
    static const QRegularExpression separators(u"[:\\s]"_s);
    for (const QString &line : QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n')) {
        bool names = holdsText(line, texts);
        // mid(2) drops the mark. The rest is cut at colons and white space and compared part by
        // part, so for member 12 the key "a:12:b" matches and "a:112:b" does not. `number` rejects
        // parts that are not integers, which would otherwise read as 0.
        for (const QString &part : line.mid(2).split(separators, Qt::SkipEmptyParts)) {
            bool number = false;
            names = names || (part.toLongLong(&number) == member && number && part != u"0"_s);
        }
        if (names)
            found << line;
    }
    return found;
}
