#pragma once

#include "app/results.h"
#include "call.h"

#include <QStringList>

#include <array>

/// Duo requests beyond the lobby (the limit of three pending requests) and the duo itself.
namespace ops {

struct PendingDuoRequests {
    /// reponse1..reponse3: photo, destinataire, indicedestinataire; empty where absent.
    std::array<Record, 3> reponses;
};
Call<PendingDuoRequests> troisdemandes();
Request abandonduo(const QString &destinataire, const QString &indicedestinataire);
/// The new request placed from the limit screen, abandoning another on the same tap.
Request demandeduoliveAbandon(const QString &pseudo, const QString &abandon);

// The duo screens name the duo by the partner's pseudonym; the server knows the member.
struct PartnerLeft {
    bool left = false; ///< duoaccepte equals 1: the duo is over
};
Call<PartnerLeft> quitter2duo(const QString &partenaire);
struct DuoConversation {
    QStringList messages; ///< each element's message, in order; empty when not an array
};
Call<DuoConversation> conversationduo(const QString &partenaire);
Request deconnexionduo(const QString &partenaire);
Request envoimessageduo(const QString &partenaire, const QString &message);
Request quitterduo(const QString &partenaire);

} // namespace ops
