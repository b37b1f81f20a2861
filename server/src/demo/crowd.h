#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>

#include <functional>

struct Services;

/// More demo members, none of them connected, so that the members list has several pages with
/// varied profiles, photos and regions, and the demo members have visits and crushes to see.
/// They all share one password hash whose password nobody is told: they cannot sign in.
namespace DemoCrowd {

using Avatar = std::function<QByteArray(const QColor &colour)>;
void seed(
    Services &services, const QString &passHash, const Avatar &avatar, const QList<qint64> &hosts);

} // namespace DemoCrowd
