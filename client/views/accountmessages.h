#pragma once

#include "app/ops/account.h"

#include <QString>

struct Failure;

/// The French messages of the account operations, shared by the screens that send them.
namespace accountmessages {

/// A request that brought no answer: a limit reached, the server failing or away. What the
/// member asked is not done, and `undone` tells him so when given; unless the request went
/// out and no answer came in time, when the server may have done it all the same, and
/// `unsure` tells him that instead.
QString failure(const Failure &failure, const QString &undone = {}, const QString &unsure = {});
/// The checks of a new password typed twice, in order: the first message, else empty.
QString newPasswordFailure(const QString &nouveau, const QString &confirmation);
/// The server refused the new password.
QString refusedNewPassword();
/// An answer of no known shape.
QString unknownAnswer();

} // namespace accountmessages
