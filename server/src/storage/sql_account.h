#pragma once

// Statements of the account operations: password changes and resets, the data export, the
// deletion of an account.
namespace Sql {

inline constexpr char memberPassHash[] = "SELECT pseudo_key, pass_hash FROM members WHERE id = ?";
inline constexpr char setPassHash[]
    = "UPDATE members SET pass_hash = ?, updated_at = ? WHERE id = ?";

// Export: (now, member, now - an hour) takes the hour's one export; (member) how long is left.
inline constexpr char takeExport[]
    = "UPDATE members SET exported_at = ? WHERE id = ? AND exported_at <= ?";
inline constexpr char exportedAt[] = "SELECT exported_at FROM members WHERE id = ?";
inline constexpr char giveBackExport[] = "UPDATE members SET exported_at = 0 WHERE id = ?";
// What an export holds, each kind read by column name into its JSON file. (m) or (m, m)
inline constexpr char exportPhotos[]
    = "SELECT slot AS emplacement, id AS numero, created_at AS date FROM photos "
      "WHERE member_id = ? ORDER BY slot";
inline constexpr char exportLive[]
    = "SELECT s.pseudo AS de, r.pseudo AS a, l.kind AS genre, l.body AS texte, "
      "l.created_at AS date FROM live_messages l JOIN members s ON s.id = l.sender_id "
      "JOIN members r ON r.id = l.recipient_id WHERE l.sender_id = ? OR l.recipient_id = ? "
      "ORDER BY l.id";
inline constexpr char exportDuos[]
    = "SELECT d.id AS numero, a.pseudo AS demandeur, b.pseudo AS invite, d.status AS etat, "
      "d.created_at AS date, d.started_at AS debut FROM duos d "
      "JOIN members a ON a.id = d.requester_id JOIN members b ON b.id = d.recipient_id "
      "WHERE d.requester_id = ? OR d.recipient_id = ? ORDER BY d.id";
inline constexpr char exportMails[]
    = "SELECT s.pseudo AS de, r.pseudo AS a, m.body AS texte, m.is_read AS lu, "
      "m.created_at AS date FROM mails m JOIN members s ON s.id = m.sender_id "
      "JOIN members r ON r.id = m.recipient_id WHERE m.sender_id = ? OR m.recipient_id = ? "
      "ORDER BY m.id";
inline constexpr char exportInterests[]
    = "SELECT v.pseudo AS visiteur, o.pseudo AS profil, i.crush AS coupdecoeur, "
      "i.seen_at AS date FROM interests i JOIN members o ON o.id = i.owner_id "
      "JOIN members v ON v.id = i.visitor_id WHERE i.visitor_id = ? OR i.owner_id = ? "
      "ORDER BY i.seen_at";
inline constexpr char exportRoom[]
    = "SELECT body AS texte, created_at AS date FROM room_messages WHERE member_id = ? ORDER BY id";
inline constexpr char exportBlocks[]
    = "SELECT m.pseudo AS bloque, b.created_at AS date FROM blocks b "
      "JOIN members m ON m.id = b.blocked_id WHERE b.blocker_id = ? ORDER BY b.created_at";
inline constexpr char exportReports[]
    = "SELECT m.pseudo AS signale, e.reason AS motif, e.body AS commentaire, "
      "e.created_at AS date FROM reports r JOIN report_entries e ON e.report_id = r.id "
      "JOIN members m ON m.id = r.reported_id WHERE r.reporter_id = ? ORDER BY e.id";
inline constexpr char exportAccountDates[] = "SELECT created_at AS inscription, last_login AS "
                                             "derniere_connexion FROM members WHERE id = ?";
// A session's start: its expiry less a session's life (?).
inline constexpr char exportSessions[]
    = "SELECT expires_at - ? AS debut FROM sessions WHERE member_id = ? ORDER BY expires_at";

// Password reset. (pseudonym key, e-mail in lower case)
inline constexpr char memberByIdentifier[]
    = "SELECT id, pseudo, pseudo_key, mail FROM members WHERE "
      "pseudo_key = ? OR (mail <> '' AND lower(mail) = ?) "
      "ORDER BY id LIMIT 1";
// (member, hash, expiry): a new code replaces the old one with its tries.
inline constexpr char putResetCode[]
    = "INSERT INTO reset_codes (member_id, code_hash, expires_at, tries) VALUES (?, ?, ?, 0) "
      "ON CONFLICT (member_id) DO UPDATE SET code_hash = excluded.code_hash, "
      "expires_at = excluded.expires_at, tries = 0";
// (member, now, tries allowed): spends a try, and gives the hash while one is left.
inline constexpr char spendResetTry[]
    = "UPDATE reset_codes SET tries = tries + 1 WHERE member_id = ? AND expires_at > ? "
      "AND tries < ? RETURNING code_hash";
inline constexpr char deleteResetCode[] = "DELETE FROM reset_codes WHERE member_id = ?";

// Pseudonyms held after a deletion, by digest. (digest, now)
inline constexpr char pseudoHeld[]
    = "SELECT 1 FROM held_pseudos WHERE pseudo_digest = ? AND until_at > ?";
inline constexpr char holdPseudo[]
    = "INSERT INTO held_pseudos (pseudo_digest, until_at) VALUES (?, ?) "
      "ON CONFLICT (pseudo_digest) DO UPDATE SET until_at = excluded.until_at";
inline constexpr char releasePseudos[] = "DELETE FROM held_pseudos WHERE until_at <= ?";

// Deletion of an account: reports about the member move to kept_reports first. (entries as
// JSON, keep until, report)
inline constexpr char keepReportsAbout[]
    = "INSERT INTO kept_reports (reporter_id, reported_id, reported_pseudo, reason, body, "
      "evidence, entries, created_at, keep_until) "
      "SELECT r.reporter_id, r.reported_id, m.pseudo, r.reason, r.body, r.evidence, ?, "
      "r.created_at, ? FROM reports r JOIN members m ON m.id = r.reported_id WHERE r.id = ?";
inline constexpr char reportsAbout[] = "SELECT id FROM reports WHERE reported_id = ?";
inline constexpr char forgetKeptReporter[]
    = "UPDATE kept_reports SET reporter_id = 0 WHERE reporter_id = ?";
// For moderation: the reporter's pseudonym while he is a member.
inline constexpr char keptReports[]
    = "SELECT k.id, COALESCE(a.pseudo, '') AS reporter, k.reported_pseudo, k.created_at, "
      "k.keep_until, k.entries FROM kept_reports k LEFT JOIN members a ON a.id = k.reporter_id "
      "ORDER BY k.id";
inline constexpr char dropKeptReports[] = "DELETE FROM kept_reports WHERE keep_until <= ?";
// Everyone who shared a row with the member, whose lists and counts may have shown him. (m x 14)
inline constexpr char counterparts[]
    = "SELECT recipient_id AS other FROM live_messages WHERE sender_id = ? "
      "UNION SELECT sender_id FROM live_messages WHERE recipient_id = ? "
      "UNION SELECT recipient_id FROM mails WHERE sender_id = ? "
      "UNION SELECT sender_id FROM mails WHERE recipient_id = ? "
      "UNION SELECT recipient_id FROM duos WHERE requester_id = ? "
      "UNION SELECT requester_id FROM duos WHERE recipient_id = ? "
      "UNION SELECT owner_id FROM interests WHERE visitor_id = ? "
      "UNION SELECT visitor_id FROM interests WHERE owner_id = ? "
      "UNION SELECT blocked_id FROM blocks WHERE blocker_id = ? "
      "UNION SELECT blocker_id FROM blocks WHERE blocked_id = ? "
      "UNION SELECT watched_id FROM room_watch WHERE watcher_id = ? "
      "UNION SELECT watcher_id FROM room_watch WHERE watched_id = ? "
      "UNION SELECT reporter_id FROM reports WHERE reported_id = ? "
      "UNION SELECT reported_id FROM reports WHERE reporter_id = ?";
inline constexpr char duosOf[] = "SELECT id FROM duos WHERE requester_id = ? OR recipient_id = ?";
inline constexpr char photosOf[] = "SELECT id FROM photos WHERE member_id = ?";
// Run in this order, each with the member as every value. Long statements are written over
// several literals, which the missing-comma check takes for a fault.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
inline constexpr const char *eraseMember[] = {
    "DELETE FROM report_entries WHERE report_id IN "
    "(SELECT id FROM reports WHERE reporter_id = ? OR reported_id = ?)",
    "DELETE FROM reports WHERE reporter_id = ? OR reported_id = ?",
    "DELETE FROM duo_lines WHERE duo_id IN "
    "(SELECT id FROM duos WHERE requester_id = ? OR recipient_id = ?)",
    "DELETE FROM duos WHERE requester_id = ? OR recipient_id = ?",
    "DELETE FROM live_messages WHERE sender_id = ? OR recipient_id = ?",
    "DELETE FROM mails WHERE sender_id = ? OR recipient_id = ?",
    "DELETE FROM interests WHERE owner_id = ? OR visitor_id = ?",
    "DELETE FROM blocks WHERE blocker_id = ? OR blocked_id = ?",
    "DELETE FROM room_watch WHERE watcher_id = ? OR watched_id = ?",
    "DELETE FROM room_members WHERE member_id = ?",
    "DELETE FROM room_messages WHERE member_id = ?",
    "DELETE FROM photos WHERE member_id = ?",
    "DELETE FROM sessions WHERE member_id = ?",
    "DELETE FROM reset_codes WHERE member_id = ?",
    "DELETE FROM presence WHERE member_id = ?",
    "DELETE FROM members WHERE id = ?",
};
// NOLINTEND(bugprone-suspicious-missing-comma)

} // namespace Sql
