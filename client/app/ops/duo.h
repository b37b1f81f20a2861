#pragma once

#include "app/results.h"
#include "call.h"

#include <array>

/// Duo requests beyond the lobby: the limit of three pending requests.
namespace ops {

struct PendingDuoRequests {
    /// reponse1..reponse3: photo, destinataire, indicedestinataire; empty where absent.
    std::array<Record, 3> reponses;
};
Call<PendingDuoRequests> troisdemandes();
Request abandonduo(const QString &destinataire, const QString &indicedestinataire);
/// The new request placed from the limit screen, abandoning another on the same tap.
Request demandeduoliveAbandon(const QString &pseudo, const QString &abandon);

} // namespace ops
