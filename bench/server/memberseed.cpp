/*
 * Turns the table of towns into locality ids, then inserts generated members in batches, each
 * batch inside one transaction. MemberSet computes pseudonyms and profiles from the member's
 * number, so another run can name the same members without reading the storage. The localities
 * must be resolved first, because a profile holds an index into that list. A StorageError ends the
 * seeding and reaches the caller as text.
 */
#include "memberseed.h"

#include "core/config.h"
#include "domain/localities.h"
#include "domain/members.h"
#include "memberset.h"
#include "storage/database.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Every column that the members list and the profile read, in one statement per member.
constexpr char insertMember[]
    = "INSERT INTO members (pseudo, pseudo_key, pass_hash, genre, cherche, birth_year, "
      "locality_id, created_at, last_login, updated_at, description, profession, cheveux, yeux, "
      "fumeur, matrimoniale, religion, enfants) "
      "VALUES (?, ?, '-', ?, ?, ?, ?, ?, ?, ?, ?, 'demo', ?, ?, ?, ?, ?, ?) RETURNING id";
constexpr char insertPhoto[]
    = "INSERT INTO photos (member_id, slot, created_at) VALUES (?, 'a', ?)";

// Towns of every region, where the members live.
const std::pair<const char *, const char *> towns[] = { { "75011", "Paris" }, { "69003", "Lyon" },
    { "13001", "Marseille" }, { "31000", "Toulouse" }, { "33000", "Bordeaux" },
    { "59000", "Lille" }, { "67000", "Strasbourg" }, { "44000", "Nantes" }, { "35000", "Rennes" },
    { "76000", "Rouen" }, { "37000", "Tours" }, { "21000", "Dijon" }, { "20000", "Ajaccio" },
    { "06000", "Nice" }, { "34000", "Montpellier" }, { "51100", "Reims" },
    { "42000", "Saint-Etienne" }, { "83000", "Toulon" }, { "38000", "Grenoble" },
    { "49000", "Angers" }, { "29200", "Brest" }, { "72000", "Le Mans" }, { "80000", "Amiens" },
    { "87000", "Limoges" }, { "63000", "Clermont-Ferrand" }, { "25000", "Besancon" },
    { "86000", "Poitiers" }, { "57000", "Metz" }, { "54000", "Nancy" }, { "45000", "Orleans" },
    { "14000", "Caen" }, { "66000", "Perpignan" }, { "68100", "Mulhouse" }, { "64000", "Pau" },
    { "17000", "La Rochelle" }, { "56100", "Lorient" }, { "30000", "Nimes" },
    { "84000", "Avignon" }, { "62000", "Arras" }, { "20200", "Bastia" } };

const QString description = u"Une description de quelques lignes, comme la plupart des membres "
                            "en écrivent une : loisirs, métier, ce que je cherche ici."_s;

} // namespace

bool seedMembers(const ServerConfig &config, int count, QString *error)
{
    // The time printed at the end includes opening the database and looking up the towns.
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Database> db = Database::open(config, error);
    if (!db)
        return false;
    try {
        QList<qint64> localities;
        for (const auto &[postcode, town] : towns) {
            // Only a town with exactly one match is kept, so an unknown or ambiguous one shortens
            // the list instead of giving members a doubtful locality.
            const auto found
                = Localities::find(*db, QString::fromLatin1(postcode), QString::fromLatin1(town));
            if (found.rows == 1)
                localities << found.id;
        }
        // p.locality would have nothing to index in an empty list.
        if (localities.isEmpty())
            throw StorageError("no town of the benchmark is in the postcode table");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int first = 0; first < count; first += 10'000) {
            db->transaction([&] {
                // With count 25,000 the batches start at 0, 10,000 and 20,000, and std::min ends
                // the last one after 5,000 members.
                for (int i = first; i < std::min(count, first + 10'000); ++i) {
                    const QString pseudo = MemberSet::pseudonym(i);
                    const MemberSet::Profile p = MemberSet::profile(i, int(localities.size()));
                    // The three times are the same for one member and rise by a second from one
                    // member to the next: of 100,000, number 0 is dated 100,000 seconds ago and
                    // the last one second ago. RETURNING id hands back the key that the photo row
                    // needs.
                    const qint64 id
                        = db->scalar(insertMember,
                                { pseudo, Members::pseudoKey(pseudo), p.genre,
                                    p.genre == "1"_L1 ? u"2"_s : u"1"_s, p.birthYear,
                                    localities[p.locality], now - count + i, now - count + i,
                                    now - count + i, description, p.cheveux, p.yeux, p.fumeur,
                                    p.matrimoniale, p.religion, p.enfants })
                              .toLongLong();
                    if (p.photo)
                        db->run(insertPhoto, { id, now });
                }
            });
        }
    } catch (const StorageError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    std::printf("seeded %d members in %.1f s\n", count, timer.elapsed() / 1000.0);
    return true;
}
