#include "forwarded.h"

namespace Forwarded {

QString memberAddress(const Request &request, const QHostAddress &trustedProxy)
{
    const QString &peer = request.remoteAddress();
    if (trustedProxy.isNull() || QHostAddress(peer) != trustedProxy)
        return peer;
    QByteArray chain;
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("x-forwarded-for", Qt::CaseInsensitive) == 0)
            chain += (chain.isEmpty() ? "" : ",") + value;
    }
    const QByteArray last = chain.mid(chain.lastIndexOf(',') + 1).trimmed();
    // A last entry that is no address counts as the proxy's own: the members behind it then
    // share one allowance, rather than one of their choosing.
    const QHostAddress address(QString::fromLatin1(last));
    return address.isNull() ? peer : address.toString();
}

} // namespace Forwarded
