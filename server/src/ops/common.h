#pragma once

#include "app/operation.h"

#include <QString>

#include <optional>

/// Helpers shared by the operation handlers.
namespace Ops {

/// Stored texts write line breaks "<br>".
QString brText(const QString &text);
/// The member named by a pseudonym parameter; nothing when there is none.
std::optional<qint64> memberNamed(Call &call, const QString &key);
/// A text parameter that must not be empty.
std::optional<QString> nonEmpty(Call &call, const QString &key);

} // namespace Ops
