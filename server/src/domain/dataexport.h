#pragma once

#include <QString>

struct Services;

/// The archive of everything the service holds about a member: a JSON file per kind of data,
/// the photos as files and a short French README, written by libzip to a file.
namespace DataExport {

/// Writes the member's archive at `path` (owner-only); false when it could not.
bool write(Services &s, qint64 member, const QString &path);

} // namespace DataExport
