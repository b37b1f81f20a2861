#pragma once

#include <QString>

struct Services;
class Database;

/// The deletion of an account: everything the member wrote or that names him goes, in one
/// transaction, then his files and live state once it has committed. Reports about him move to
/// kept_reports for moderation until their retention ends; his pseudonym stays held for a while
/// (as a digest) so that nobody takes it to pass for him.
namespace Erasure {

inline constexpr qint64 HeldPseudoSeconds = 30 * 24 * 3600;

void erase(Services &s, qint64 member);
/// Whether a deleted member's pseudonym is still held.
bool pseudoHeld(Database &db, const QString &pseudo, qint64 now);
/// Drops the kept reports past their retention and the pseudonyms no longer held.
void prune(Database &db, qint64 now);

} // namespace Erasure
