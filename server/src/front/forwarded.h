#pragma once

#include "core/httpfront.h"

#include <QHostAddress>
#include <QString>

/// The member's address behind a load balancer.
namespace Forwarded {

/// The peer's address; or, when the peer is `trustedProxy`, the entry that proxy added to
/// X-Forwarded-For: the last one, over every line of the header in order (a client writes
/// what it likes before it, and the proxy may add a line of its own rather than extend his).
/// A null `trustedProxy` trusts nobody.
QString memberAddress(const Request &request, const QHostAddress &trustedProxy);

} // namespace Forwarded
