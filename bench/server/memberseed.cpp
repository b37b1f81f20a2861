#include "memberseed.h"

#include "app/config.h"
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
constexpr char localityIds[] = "SELECT id FROM localities ORDER BY id";

const QString description = u"Une description de quelques lignes, comme la plupart des membres "
                            "en écrivent une : loisirs, métier, ce que je cherche ici."_s;

} // namespace

bool seedMembers(const ServerConfig &config, int count, QString *error)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Database> db = Database::open(config, error);
    if (!db)
        return false;
    try {
        Localities::seed(*db);
        QList<qint64> localities;
        QSqlQuery &ids = db->run(localityIds);
        while (ids.next())
            localities << ids.value(0).toLongLong();
        ids.finish();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int first = 0; first < count; first += 10'000) {
            db->transaction([&] {
                for (int i = first; i < std::min(count, first + 10'000); ++i) {
                    const QString pseudo = MemberSet::pseudonym(i);
                    const MemberSet::Profile p = MemberSet::profile(i, int(localities.size()));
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
