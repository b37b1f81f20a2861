#pragma once

#include "core/operation.h"

#include <QHttpServerResponse>
#include <QSet>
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

/// Everyone the lists hide from the asker: members across a block and suspended members.
QSet<qint64> hiddenFrom(Call &call);
/// True when the asker and `other` do not reach each other: a block either way, or `other`
/// is suspended.
bool apart(Call &call, qint64 other);
/// When the asker blocks `other` himself, the answer to his mail, live message or crush to
/// him: `{key: 0, "bloque": 1}`. He is told, where the member he blocks is told nothing.
std::optional<QHttpServerResponse> refusedAcrossOwnBlock(
    Call &call, qint64 other, const QString &key = QStringLiteral("ok"));

} // namespace Ops
