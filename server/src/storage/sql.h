/*
 * Supplies fixed statement text with positional placeholders, so values have to be bound in the
 * order the question marks appear. Namespace Sql is reopened by the neighbouring statement
 * headers, which means a name must stay unique across all those included together. Inserts that
 * can meet an existing row settle it in their conflict clause; where that clause does nothing, no
 * row comes back and a lookup on the same key finds the existing one. Some statements exist in an
 * SQLite and a PostgreSQL form, and the caller picks the one for its database.
 */
#pragma once

// Every statement of the server, by area. Values are always bound, never pasted in.
namespace Sql {

// Migrations
inline constexpr char createMigrationsTable[]
    = "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY)";
// MAX over an empty table is NULL; COALESCE turns it into 0, so a new database reads as having had
// no migration. Only the highest number is given: with 1 and 3 recorded the answer is 3, and a
// missing 2 does not show.
inline constexpr char lastMigration[] = "SELECT COALESCE(MAX(version), 0) FROM schema_migrations";
inline constexpr char recordMigration[] = "INSERT INTO schema_migrations (version) VALUES (?)";
// PostgreSQL only. Waits until the lock is free, then holds it for the connection rather than the
// transaction, so commits and rollbacks between migrations do not release it. The unlock has to
// run on the same connection with the same number.
inline constexpr char lockMigrations[] = "SELECT pg_advisory_lock(70077)";
inline constexpr char unlockMigrations[] = "SELECT pg_advisory_unlock(70077)";

// Localities
inline constexpr char keepLocality[]
    = "INSERT INTO localities (codepostal, ville_key, nom_ville, nom_departement, nom_region, "
      "code_region, code_commune) VALUES (?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (codepostal, code_commune) DO NOTHING";
// Looks up the pair that keepLocality treats as its conflict key, which gives the id whether that
// insert added the row or found it already there.
inline constexpr char localityOfCommune[]
    = "SELECT id FROM localities WHERE codepostal = ? AND code_commune = ?";

// Sessions
inline constexpr char insertSession[]
    = "INSERT INTO sessions (token_hash, member_id, expires_at) VALUES (?, ?, ?)";
// Gives the row even when its expiry has passed; the caller has to compare expires_at itself. No
// row means the hash is unknown.
inline constexpr char selectSession[]
    = "SELECT member_id, expires_at FROM sessions WHERE token_hash = ?";
inline constexpr char deleteSession[] = "DELETE FROM sessions WHERE token_hash = ?";
inline constexpr char sessionsOfMember[] = "SELECT token_hash FROM sessions WHERE member_id = ?";
// The bound is inclusive: with 1000 bound, a session expiring at 1000 goes and one expiring at
// 1001 stays.
inline constexpr char deleteExpiredSessions[] = "DELETE FROM sessions WHERE expires_at <= ?";

// Members
inline constexpr char insertMember[]
    = "INSERT INTO members (pseudo, pseudo_key, pass_hash, genre, cherche, birth_year, "
      "locality_id, created_at, last_login, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (pseudo_key) DO NOTHING RETURNING id";
inline constexpr char memberIdByPseudo[] = "SELECT id FROM members WHERE pseudo_key = ?";
inline constexpr char memberExists[] = "SELECT id FROM members WHERE id = ?";
// The hash is read out to be checked in code, and suspended is returned rather than filtered on,
// so that a suspended member can be told from an unknown pseudonym, which gives no row.
inline constexpr char memberLogin[]
    = "SELECT id, pass_hash, suspended FROM members WHERE pseudo_key = ?";
inline constexpr char touchLogin[] = "UPDATE members SET last_login = ? WHERE id = ?";
// The photo join is a LEFT JOIN so that a member with nothing in slot 'a' still gives a row, with
// a NULL photo_id.
inline constexpr char memberSummary[]
    = "SELECT m.pseudo, m.genre, l.nom_region, p.id AS photo_id FROM members m "
      "JOIN localities l ON l.id = m.locality_id "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' WHERE m.id = ?";
// The same for many members in one statement (the lobby): the ids travel as one text, a JSON
// array on SQLite, an array literal on PostgreSQL.
inline constexpr char memberSummariesSqlite[]
    = "SELECT m.id, m.pseudo, m.genre, l.nom_region, p.id AS photo_id FROM members m "
      "JOIN localities l ON l.id = m.locality_id "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' "
      "WHERE m.id IN (SELECT value FROM json_each(?))";
// One array parameter keeps the text the same for any number of ids. Unknown ids are simply absent
// and no order is promised, so rows are matched by m.id, not by position.
inline constexpr char memberSummariesPostgres[]
    = "SELECT m.id, m.pseudo, m.genre, l.nom_region, p.id AS photo_id FROM members m "
      "JOIN localities l ON l.id = m.locality_id "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' "
      "WHERE m.id = ANY(CAST(? AS BIGINT[]))";
// Read by column name: the columns that are member-record keys carry the key's name.
inline constexpr char memberRecord[]
    = "SELECT m.pseudo, m.genre, m.cherche, m.mail, m.locality_id AS indicelocalisation, "
      "l.code_region, m.created_at, m.last_login, m.updated_at, m.birth_year AS year, "
      "m.description, m.origine, m.religion, m.cheveux, m.yeux, m.taille, m.poids, m.fumeur, "
      "m.sportif, m.interet, m.matrimoniale, m.enfants, m.profession, m.telephone, l.nom_ville, "
      "l.nom_departement, l.nom_region "
      "FROM members m JOIN localities l ON l.id = m.locality_id WHERE m.id = ?";
inline constexpr char memberLocality[] = "SELECT locality_id FROM members WHERE id = ?";
inline constexpr char memberPhotos[] = "SELECT slot, id FROM photos WHERE member_id = ?";
// Writes all its columns at once, so an unchanged field must be bound with its current value. The
// member's id comes last, as the 21st value. A pseudo_key already held by another member makes the
// whole update fail.
inline constexpr char updateProfile[]
    = "UPDATE members SET pseudo = ?, pseudo_key = ?, mail = ?, profession = ?, description = ?, "
      "telephone = ?, locality_id = ?, birth_year = ?, taille = ?, poids = ?, religion = ?, "
      "origine = ?, cheveux = ?, yeux = ?, fumeur = ?, sportif = ?, enfants = ?, interet = ?, "
      "matrimoniale = ?, updated_at = ? WHERE id = ?";

// Presence shared between processes (PostgreSQL only); ids and times travel as arrays.
inline constexpr char upsertPresence[]
    = "INSERT INTO presence (member_id, seen_at) "
      "SELECT * FROM unnest(CAST(? AS BIGINT[]), CAST(? AS BIGINT[])) "
      "ON CONFLICT (member_id) DO UPDATE SET seen_at = GREATEST(presence.seen_at, "
      "excluded.seen_at)";
inline constexpr char deletePresence[]
    = "DELETE FROM presence WHERE member_id = ANY(CAST(? AS BIGINT[]))";
inline constexpr char recentPresence[]
    = "SELECT member_id, seen_at FROM presence WHERE seen_at > ?";
// Strict, like the comparison in recentPresence: with the same cut-off of 100 in both, a row seen
// at 100 is neither recent nor pruned.
inline constexpr char prunePresence[] = "DELETE FROM presence WHERE seen_at < ?";

// Photos
inline constexpr char insertPhoto[]
    = "INSERT INTO photos (member_id, slot, created_at) VALUES (?, ?, ?) RETURNING id";
// The first free slot, taken in one statement: nothing when all four are taken, nor when
// another upload of the member takes the same slot first.
inline constexpr char insertPhotoInFreeSlot[]
    = "INSERT INTO photos (member_id, slot, created_at) "
      "SELECT ?, s.slot, ? FROM (SELECT 'a' AS slot UNION ALL SELECT 'b' UNION ALL SELECT 'c' "
      "UNION ALL SELECT 'd') s "
      "WHERE NOT EXISTS (SELECT 1 FROM photos p WHERE p.member_id = ? AND p.slot = s.slot) "
      "ORDER BY s.slot LIMIT 1 ON CONFLICT (member_id, slot) DO NOTHING RETURNING id";
inline constexpr char photoInSlot[] = "SELECT id FROM photos WHERE member_id = ? AND slot = ?";
// Frees the slot for insertPhotoInFreeSlot, which takes the lowest free letter: with 'a' and 'c'
// filled the next photo gets 'b'. It matches the photo's id alone, so the owner is settled
// beforehand, as photoInSlot does.
inline constexpr char deletePhoto[] = "DELETE FROM photos WHERE id = ?";

} // namespace Sql
