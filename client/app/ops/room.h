#pragma once

#include "app/results.h"
#include "call.h"

#include <QList>
#include <QStringList>

#include <optional>

/// The chat room: presence, the message board, the two viewing slots and the watchers.
namespace ops {

enum class Slot { One, Two };
/// The slot as the wire names it: "cam1" or "cam2".
QString infocam(Slot slot);
/// The own camera as the wire tells it: 1 published, 0 none.
QString cam(bool published);

Request insertionpseudodanschatroom();
Request camoupascam(bool published);

struct RoomPresence {
    QList<Record> reponses; ///< every reponse element at any depth: photo, pseudo
};
Call<RoomPresence> recuperationpseudo();

struct RoomMessage {
    QString pseudo;
    QString message;
};
struct RoomBoard {
    QList<RoomMessage> lines; ///< empty when the answer is not an array
};
Call<RoomBoard> recuperationmessages();
Request jenvoimonmessage(const QString &message);

struct WebcamAnswer {
    bool ligne1 = false; ///< ligne equals 1
};
/// The member picked is to be watched in that slot.
Call<WebcamAnswer> ilaunecamoupas(Slot slot, const QString &pseudo);

struct Watchers {
    std::optional<QStringList> pseudos; ///< none when the answer is not an array
};
Call<Watchers> quelpseudomematte();
Request effacerpseudoduchatroom();

} // namespace ops
