#pragma once

#include "call.h"

#include <QList>
#include <QString>
#include <QStringList>

/// Blocking a member, the list of blocked members, and reports of abuse.
namespace ops {

Request bloquer(const QString &pseudo);
Request debloquer(const QString &pseudo);

struct BlockedMember {
    QString pseudo, indice, genre, photoa;
};
struct BlockedMembers {
    QList<BlockedMember> members; ///< newest block first; empty when the answer is not an array
};
Call<BlockedMembers> bloques();

/// The reasons of a report: wire codes and their French captions, in the same order.
const QStringList &motifsSignalement();
const QStringList &libellesSignalement();

struct ReportAnswer {
    bool answered = false; ///< the answer carries `signale`
    bool stored = false; ///< false when the same reason and text were already sent today
};
Call<ReportAnswer> signaler(const QString &pseudo, const QString &motif, const QString &texte);

} // namespace ops
