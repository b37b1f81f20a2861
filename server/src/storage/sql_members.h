#pragma once

// Statements of the members list and the search by pseudonym. A list request is put together
// from the fragments of the filters in use only, so that each filter's index can serve it.
namespace Sql {

// Members list: the page's member numbers, then their rows; the count of the same filter.
inline constexpr char listIds[] = "SELECT m.id FROM members m WHERE m.id <> ?";
inline constexpr char listCount[] = "SELECT count(*) AS n FROM members m WHERE m.id <> ?";
inline constexpr char listByCheveux[] = " AND m.cheveux = ?";
inline constexpr char listByYeux[] = " AND m.yeux = ?";
inline constexpr char listByFumeur[] = " AND m.fumeur = ?";
inline constexpr char listByMatrimoniale[] = " AND m.matrimoniale = ?";
inline constexpr char listByReligion[] = " AND m.religion = ?";
inline constexpr char listByEnfants[] = " AND m.enfants = ?";
inline constexpr char listByRegion[]
    = " AND m.locality_id IN (SELECT id FROM localities WHERE code_region = ?)";
inline constexpr char listByBirthYears[] = " AND m.birth_year BETWEEN ? AND ?";
inline constexpr char listPageOrder[] = " ORDER BY m.id DESC LIMIT ? OFFSET ?";
// Wraps listIds: the pages skipped are read from the index only, the ten rows from the table.
inline constexpr char listRowsBefore[] = "SELECT m.id, m.pseudo, m.genre, l.nom_region, "
                                         "l.nom_ville, m.birth_year, p.id AS photo_id FROM (";
inline constexpr char listRowsAfter[]
    = ") page JOIN members m ON m.id = page.id JOIN localities l ON l.id = m.locality_id "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' ORDER BY m.id DESC";

// Search: (part of the lower-case pseudonym, asker); at most 50, by pseudonym. The 50 are
// chosen from the hits' numbers and pseudonyms before any other column is read.
// Three characters or more: the trigram index. SQLite takes an FTS5 phrase ("part").
inline constexpr char searchTrigramsSqlite[]
    = "SELECT m.id, m.pseudo, m.genre, p.id AS photo_id FROM (SELECT m.id, m.pseudo_key "
      "FROM member_search s JOIN members m ON m.id = s.rowid "
      "WHERE member_search MATCH ? AND m.id <> ? ORDER BY m.pseudo_key LIMIT 50) h "
      "JOIN members m ON m.id = h.id "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' ORDER BY h.pseudo_key";
// PostgreSQL takes a LIKE pattern (%part%, escaped with !); the hits are gathered first so that
// the plan kept for the statement cannot walk the whole table in pseudonym order instead.
inline constexpr char searchTrigramsPostgres[]
    = "WITH hits AS MATERIALIZED (SELECT id, pseudo_key FROM members "
      "WHERE pseudo_key LIKE ? ESCAPE '!' AND id <> ?) "
      "SELECT m.id, m.pseudo, m.genre, p.id AS photo_id FROM "
      "(SELECT id, pseudo_key FROM hits ORDER BY pseudo_key LIMIT 50) h "
      "JOIN members m ON m.id = h.id "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' ORDER BY h.pseudo_key";
// One or two characters (no trigram): the pseudonym index in order, up to the 50th hit.
inline constexpr char searchShort[]
    = "SELECT m.id, m.pseudo, m.genre, p.id AS photo_id FROM (SELECT id, pseudo_key FROM members "
      "WHERE pseudo_key LIKE ? ESCAPE '!' AND id <> ? ORDER BY pseudo_key LIMIT 50) h "
      "JOIN members m ON m.id = h.id "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' ORDER BY h.pseudo_key";
inline constexpr char newestMembers[]
    = "SELECT m.id, m.pseudo, m.genre, p.id AS photo_id FROM members m "
      "LEFT JOIN photos p ON p.member_id = m.id AND p.slot = 'a' "
      "WHERE m.id <> ? ORDER BY m.id DESC LIMIT 20";

} // namespace Sql
