/*
 * Fills the database with a crowd of generated members. For each entry of a fixed table it inserts
 * the member first, because the id that comes back ties together the profile, the photos and the
 * visits or crushes that follow. The varied values come either from the loop index or from a
 * generator with a fixed seed.
 */
#include "crowd.h"

#include "core/clock.h"
#include "core/services.h"
#include "domain/localities.h"
#include "domain/members.h"
#include "photos/photostore.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/sql_community.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

struct CrowdMember {
    const char *pseudo;
    const char *genre;
};

// Pseudonym and genre code.
const CrowdMember crowd[] = { { "Amandine", "2" }, { "Baptiste", "1" }, { "Celine", "2" },
    { "Damien", "1" }, { "Elodie", "2" }, { "Fabien", "1" }, { "Gaelle", "2" }, { "Hector", "1" },
    { "Ines", "2" }, { "Jeremy", "1" }, { "Karine", "2" }, { "Loic", "1" }, { "Maelle", "2" },
    { "Nathan", "1" }, { "Oceane", "2" }, { "Pierre", "1" }, { "Quentin", "1" }, { "Rose", "2" },
    { "Simon", "1" }, { "Tiphaine", "2" }, { "Ugo", "1" }, { "Valentine", "2" }, { "William", "1" },
    { "Yasmine", "2" }, { "Zacharie", "1" }, { "Agathe", "2" }, { "Bastien", "1" },
    { "Clemence", "2" }, { "Dylan", "1" }, { "Emilie", "2" }, { "Florent", "1" },
    { "Garance", "2" }, { "Hugues", "1" }, { "Iris", "2" }, { "Julien35", "1" }, { "Lea1998", "2" },
    { "Marius", "1" }, { "Nina", "2" }, { "AlexandrineDelacroix19905", "2" }, { "Sam", "1" } };

const std::pair<const char *, const char *> towns[] = { { "75011", "Paris" }, { "69003", "Lyon" },
    { "13001", "Marseille" }, { "31000", "Toulouse" }, { "33000", "Bordeaux" },
    { "59000", "Lille" }, { "67000", "Strasbourg" }, { "44000", "Nantes" }, { "35000", "Rennes" },
    { "76000", "Rouen" }, { "37000", "Tours" }, { "21000", "Dijon" }, { "20000", "Ajaccio" } };

const QStringList professions { u"infirmière"_s, u"professeur"_s, u"boulanger"_s, u"ingénieur"_s,
    u"étudiante"_s, u"artisan"_s, u"comptable"_s, u"photographe"_s };

QString description(int i)
{
    // The index is a position in `crowd`: adding, removing or reordering names before entry 38
    // moves this text to another member.
    if (i == 38) // the longest pseudonym also writes at length
        return u"Passionnée de randonnée, de photographie et de cuisine du monde, je passe mes "
               "week-ends entre la montagne et les marchés. Je cherche quelqu'un de curieux, "
               "drôle et bienveillant, avec qui partager des balades, des films en version "
               "originale et de longues discussions autour d'un café. Les gens pressés "
               "s'abstenir : j'aime prendre le temps."_s;
    const QStringList lines { u"Toujours partant pour un concert."_s,
        u"Amateur de bons livres et de longues marches."_s, u"Je cuisine, tu fais la vaisselle ?"_s,
        u"Voyages, mer et soleil."_s, u"Calme, souriante, un peu timide."_s };
    return lines.at(i % lines.size());
}

// A code from 1 to `count` inclusive, as text: bounded(5) draws 0 to 4, so code(rng, 5) gives "1"
// to "5".
QString code(QRandomGenerator &rng, int count)
{
    return QString::number(1 + rng.bounded(count));
}

} // namespace

namespace DemoCrowd {

void seed(Services &s, const QString &passHash, const Avatar &avatar, const QList<qint64> &hosts)
{
    // The fixed seed repeats the same sequence of draws on each run; adding or removing a draw
    // below shifts the values of all later ones.
    QRandomGenerator rng(2026);
    const qint64 now = s.clock.epochSeconds();
    const int year = s.clock.now().date().year();
    const char *const slotNames[] = { "a", "b", "c", "d" };
    for (int i = 0; i < int(std::size(crowd)); ++i) {
        const QString pseudo = QString::fromLatin1(crowd[i].pseudo);
        const QString genre = QString::fromLatin1(crowd[i].genre);
        // Towns are dealt in turn: with 13 of them, entry 13 (Nathan) is back at Paris.
        const auto &[postcode, town] = towns[i % std::size(towns)];
        const auto locality
            = Localities::find(s.db, QString::fromLatin1(postcode), QString::fromLatin1(town));
        // bounded(52) draws 0 to 51, so births lie 19 to 70 calendar years back (1960 to 2011 in
        // 2030), which makes everyone at least 18 even before this year's birthday.
        const int birthYear = year - 19 - rng.bounded(52);
        const QVariant id = s.db.scalar(Sql::insertMember,
            { pseudo, Members::pseudoKey(pseudo), passHash, genre,
                genre == "1"_L1 ? u"2"_s : u"1"_s, birthYear, locality.id, now, now, now });
        // Without an id there is no member to attach the profile, photos and visits to.
        if (!id.isValid())
            continue;
        const qint64 member = id.toLongLong();
        // taille, poids, religion, origine, cheveux, yeux, fumeur, sportif, enfants, interet,
        // matrimoniale: varied so that every filter finds someone.
        s.db.run(Sql::updateProfile,
            { pseudo, Members::pseudoKey(pseudo), QString(), professions.at(i % professions.size()),
                description(i), QString(), locality.id, birthYear,
                QString::number(155 + rng.bounded(40)), QString::number(50 + rng.bounded(45)),
                code(rng, 10), code(rng, 8), code(rng, 7), code(rng, 5), code(rng, 2), code(rng, 2),
                code(rng, 2), code(rng, 11), code(rng, 5), now, member });
        // Every fourth member fills all four photo slots, the others only the first.
        for (int slot = 0; slot < (i % 4 == 0 ? 4 : 1); ++slot) {
            // The row is inserted before the image is saved, because its id is the number the
            // store files the image under.
            const qint64 photo = s.db.scalar(Sql::insertPhoto,
                                         { member, QString::fromLatin1(slotNames[slot]), now })
                                     .toLongLong();
            // The hue moves by 37 per member and 90 per slot, wrapped at 360: member 4, slot 3
            // gives 148 + 270 = 418, so 58. Saturation climbs from 120 to 210 over the four slots.
            s.photos.save(member, photo,
                avatar(QColor::fromHsv((i * 37 + slot * 90) % 360, 120 + slot * 30, 200)));
        }
        // Visits and crushes at various hours of the last days, for the demo members to see.
        for (qsizetype h = 0; h < hosts.size(); ++h) {
            // Keeps one host in three for each member: member 4 reaches hosts 2 and 5.
            if ((i + h) % 3 != 0)
                continue;
            // Each step goes 3517 seconds further back: member 39 with host 0 lands 195 steps, or
            // nearly eight days, ago.
            const qint64 at = now - (i * 5 + h) * 3517;
            // An odd sum records a crush and an even one a visit: for host 0, member 3 has a crush
            // and member 6 visits. The host, who receives it, comes first in the values.
            s.db.run((i + h) % 2 ? Sql::recordCrush : Sql::recordVisit, { hosts[h], member, at });
        }
    }
}

} // namespace DemoCrowd
