/*
 * Creates the demo members and keeps some of them online. Construction seeds the database when the
 * credentials file is absent, then finds the members marked as connected by pseudonym and touches
 * their presence at once and again from a timer. Seeding writes the credentials file last, so that
 * the file also serves as the mark that seeding was done. The passwords exist in clear in that
 * file and, on printing, on stdout; the database gets their hashes.
 */
#include "demo.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/services.h"
#include "crowd.h"
#include "domain/localities.h"
#include "domain/members.h"
#include "live/livestate.h"
#include "live/roomstate.h"
#include "photos/photostore.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/sql_community.h"
#include "storage/sql_live.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// `connected` selects the members that the heartbeat keeps online; it is not stored in the
// database.
struct DemoMember {
    QString pseudo, genre, postcode, town, description;
    int birthYear;
    QColor colour;
    bool connected;
};

const QList<DemoMember> &demoMembers()
{
    static const QList<DemoMember> members {
        { u"Lucie"_s, u"2"_s, u"35000"_s, u"Rennes"_s, u"J'aime la mer et les balades."_s, 1992,
            QColor(0xe0, 0x7a, 0x5f), true },
        { u"Paul"_s, u"1"_s, u"69003"_s, u"Lyon"_s, u"Cuisinier, fan de cinéma."_s, 1988,
            QColor(0x3d, 0x85, 0xc6), true },
        { u"Camille"_s, u"2"_s, u"33000"_s, u"Bordeaux"_s, u"Danse, voyages, musique."_s, 1995,
            QColor(0x81, 0xb2, 0x9a), true },
        { u"Hugo"_s, u"1"_s, u"13001"_s, u"Marseille"_s, u"Randonneur du dimanche."_s, 1985,
            QColor(0xf2, 0xcc, 0x8f), true },
        { u"Manon"_s, u"2"_s, u"59000"_s, u"Lille"_s, u"Lectrice et gourmande."_s, 1990,
            QColor(0x6d, 0x59, 0x7a), false },
        { u"Theo"_s, u"1"_s, u"31000"_s, u"Toulouse"_s, u"Rugby et jeux de société."_s, 1993,
            QColor(0x35, 0x50, 0x70), false },
    };
    return members;
}

// Draws a head and shoulders: the lower circle, of radius 120, is centred at y = 320, below the
// 300-pixel image, so that just its top from y = 200 shows.
QByteArray avatar(const QColor &colour)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(colour.lighter(160));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPoint(150, 115), 62, 62);
    painter.drawEllipse(QPoint(150, 320), 120, 120);
    // Painting is ended before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

QString randomPassword()
{
    // Leaves out l, o, I, O, 0 and 1, which are easily confused when copied by hand. `sizeof`
    // counts the terminating NUL, hence the 1 taken off in the draw.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 10; ++i)
        password += QChar::fromLatin1(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return password;
}

// Hashes on the calling thread, at libsodium's interactive cost. The resulting string carries its
// own salt and parameters, so nothing else has to be stored to verify it. A failure, such as too
// little memory, ends the process.
QString hashNow(const QString &password)
{
    char out[crypto_pwhash_STRBYTES];
    const QByteArray bytes = password.toUtf8();
    if (crypto_pwhash_str(out, bytes.constData(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE))
        qFatal("cannot hash a demo password");
    return QString::fromLatin1(out);
}

} // namespace

Demo::Demo(Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    // Removing this file makes the next start seed again; members whose names are already taken
    // are then skipped.
    if (!QFile::exists(QDir(services.config.dataDir).filePath(u"demo-credentials.txt"_s)))
        seed();
    // The ids are looked up on each start, since a start that does not seed has not collected
    // them. A member that is not found is simply left out.
    for (const DemoMember &m : demoMembers()) {
        if (const auto id = services.members.idByPseudo(m.pseudo); id && m.connected)
            m_connected.append(*id);
    }
    connect(&m_heartbeat, &QTimer::timeout, this, &Demo::keepConnected);
    m_heartbeat.start(2000);
    // The timer first fires after two seconds; this call puts the members online without that
    // wait.
    keepConnected();
}

void Demo::printCredentials() const
{
    QFile file(QDir(m_services.config.dataDir).filePath(u"demo-credentials.txt"_s));
    if (file.open(QIODevice::ReadOnly))
        std::printf("demo members (pseudo password):\n%s", file.readAll().constData());
    // Output to a pipe or a file is usually held in a buffer, so flush it for the credentials to
    // appear now.
    std::fflush(stdout);
}

void Demo::keepConnected()
{
    for (qint64 id : m_connected)
        m_services.presence.touch(id);
}

void Demo::seed()
{
    Services &s = m_services;
    const qint64 now = s.clock.epochSeconds();
    QStringList lines;
    QList<qint64> ids;
    for (const DemoMember &m : demoMembers()) {
        const QString password = randomPassword();
        const auto locality = Localities::find(s.db, m.postcode, m.town);
        const QVariant id = s.db.scalar(Sql::insertMember,
            { m.pseudo, Members::pseudoKey(m.pseudo), hashNow(password), m.genre,
                m.genre == "1"_L1 ? u"2"_s : u"1"_s, m.birthYear, locality.id, now, now, now });
        if (!id.isValid())
            continue; // a member of that name exists already
        const qint64 member = id.toLongLong();
        // Holds just the members inserted in this run, so the exchanges below do not touch a
        // member skipped above.
        ids.append(member);
        lines << m.pseudo + u' ' + password;
        s.db.run(Sql::updateProfile,
            { m.pseudo, Members::pseudoKey(m.pseudo), QString(), u"demo"_s, m.description,
                QString(), locality.id, m.birthYear, u"170"_s, u"65"_s, u"10"_s, u"1"_s, u"2"_s,
                u"1"_s, u"2"_s, u"1"_s, u"2"_s, u"5"_s, u"1"_s, now, member });
        const qint64 photo = s.db.scalar(Sql::insertPhoto, { member, u"a"_s, now }).toLongLong();
        s.photos.save(member, photo, avatar(m.colour));
    }
    // Links each member to the next: six ids give five pairs, and fewer than two give none.
    for (qsizetype i = 0; i + 1 < ids.size(); ++i) {
        const qint64 from = ids[i], to = ids[i + 1];
        s.db.run(
            Sql::insertMail, { from, to, u"Bonjour !<br>Ton profil m'a plu, on discute ?"_s, now });
        s.db.run(Sql::insertMail, { to, from, u"Merci pour ton message :)"_s, now });
        s.db.run(Sql::insertLive, { from, to, 0, u"Coucou, tu es là ?"_s, now });
        s.db.run(Sql::recordCrush, { to, from, now });
        s.db.run(Sql::recordVisit, { from, to, now });
    }
    // Takes the third and fourth inserted members, Camille and Hugo when none was skipped; both
    // are among those kept connected.
    for (qsizetype i = 2; i < std::min<qsizetype>(ids.size(), 4); ++i) {
        s.room.enter(ids[i], now);
        s.room.setCam(ids[i], u"0"_s);
        s.db.run(Sql::insertRoomMessage, { ids[i], u"Bonsoir tout le monde !"_s, now });
    }
    // One hash for the whole crowd, of a password that is thrown away.
    DemoCrowd::seed(s, hashNow(randomPassword()), avatar, ids);
    // The permissions are narrowed before the write, because a new file starts with the process's
    // default ones.
    QFile file(QDir(s.config.dataDir).filePath(u"demo-credentials.txt"_s));
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write((lines.join(u'\n') + u'\n').toUtf8());
    }
}
