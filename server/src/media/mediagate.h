#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QStringView>

#include <optional>

struct Services;

/// The media server's questions. nginx-rtmp asks (on_publish, on_play) before it takes a
/// stream or serves one, posting a form of its own to which it appends, as it came, the query
/// of the stream's address: the client's `token=`. Publishing is allowed only under the
/// token's own pseudonym, playing to any signed-in member whom no block parts from the stream's
/// owner. While a stream runs nginx asks again every second (on_update) and ends the stream
/// when refused: a sign-out, a suspension or a block ends what is already under way. Reached by
/// path, apart from the operations under /api/, so that any HTTP front can route to it. An edge
/// asks again on a path of its own, where its own pull, which holds no token, is let be.
namespace MediaGate {

enum class Action { Publish, Play, Update, EdgeUpdate };

/// The application that the media server serves.
inline constexpr QStringView Application = u"mivra/enregistrements";
/// nginx-rtmp's forms are a few hundred bytes.
inline constexpr qsizetype MaxBody = 4096;

/// The question a path asks: "/media/publish", "/media/play", "/media/update" or
/// "/media/edge/update".
std::optional<Action> actionFor(QStringView path);

struct Answer {
    QHttpServerResponse response; ///< 204 allows; 403 (405, 413, 500) refuses
    qint64 member = 0; ///< the member the token names, 0 when none, for the request log
};

/// Answers one question: `post` whether it came as a POST, `body` its form.
Answer answer(Services &s, Action action, bool post, const QByteArray &body);

} // namespace MediaGate
