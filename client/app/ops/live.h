#pragma once

#include "app/results.h"
#include "call.h"

#include <QList>
#include <QString>

/// The live lobby, live contact and live messages.
namespace ops {

struct Lobby {
    int nbreconnectes = 0; ///< 0 when absent or not a number
    QList<Record> connectes; ///< rows: pseudo, photo, region, genre, indice
};
Call<Lobby> dialoguedirect();

struct DuoWatch {
    bool accepted = false; ///< a requested member has accepted: the duo can open
    Record duo; ///< the answer's fields, handed to the duo screen
};
Call<DuoWatch> duoaccepte();

struct LiveMessageCount {
    QString count; ///< as received; null when absent
};
Call<LiveMessageCount> nbremessagesLobby();

struct ContactCheck {
    bool unread = false; ///< the other member has not read the asker's last live message
    bool alreadyAsked = false; ///< a duo request to him is pending
    bool mayAsk = false; ///< no pending request (dejaduo is 0)
};
Call<ContactCheck> lecontacterlive(const QString &pseudo);

struct DuoRequestAnswer {
    bool alreadyAsked = false;
    bool limitReached = false; ///< three requests pending: the new one is not placed
    bool partnerInDuo = false;
};
Call<DuoRequestAnswer> demandeduolive(const QString &pseudo);
Request areacontacter(const QString &pseudo, const QString &message);

struct LiveMessages {
    QList<Record> rows; ///< auteur, message, photo, indice
};
/// What a live message row stands for, told by its text.
enum class LiveMessageKind { DuoRequest, IgnoredNotice, RefusalNotice, TextMessage };
/// Exact comparisons, tried in order; anything else is a text message.
LiveMessageKind liveMessageKind(const QString &auteur, const QString &message);
Call<LiveMessages> messages();
Request ignorermess(const QString &indice);
Request supprmess(const QString &indice);
Request acceptationduo(const QString &auteur);
Request refusduo(const QString &auteur);
Request effaceduo(const QString &indice);
Request ignorer(const QString &indice);
Request arearepondrelive(const QString &auteur, const QString &textearea,
    const QString &messageprecedent, const QString &indice);

} // namespace ops
