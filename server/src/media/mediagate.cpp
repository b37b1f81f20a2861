#include "mediagate.h"

#include "auth/tokens.h"
#include "core/config.h"
#include "core/params.h"
#include "core/reply.h"
#include "core/services.h"
#include "domain/blocks.h"
#include "domain/members.h"
#include "storage/database.h"

#include <QUrl>

#include <sodium.h>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

namespace MediaGate {

namespace {

bool isRelay(const Services &s, const Params &form)
{
    const QByteArray &key = s.config.mediaRelayKey;
    const QByteArray given = form.text(u"pageurl"_s).toUtf8();
    return !key.isEmpty() && given.size() == key.size()
        && sodium_memcmp(given.constData(), key.constData(), size_t(key.size())) == 0;
}

enum class Stream { Publish, Play, Pull };

/// What the form asks about, first or again: nothing when it is not one of `action`'s.
std::optional<Stream> streamOf(Action action, const Params &form)
{
    const QString call = form.text(u"call"_s);
    // An edge's own pull, which it holds as a publishing of its own, with no application or
    // token: nothing else publishes on an edge.
    if (action == Action::EdgeUpdate && call == "update_publish"_L1)
        return Stream::Pull;
    if (form.text(u"app"_s) != Application)
        return std::nullopt;
    if (action == Action::Update && call == "update_publish"_L1)
        return Stream::Publish;
    if (action == Action::Update || action == Action::EdgeUpdate)
        return call == "update_play"_L1 ? std::optional(Stream::Play) : std::nullopt;
    const bool publish = action == Action::Publish;
    if (call != (publish ? "publish"_L1 : "play"_L1))
        return std::nullopt;
    return publish ? Stream::Publish : Stream::Play;
}

/// Whether the form's token allows the stream; `member` is set to the token's member.
bool allowed(Services &s, Stream stream, const Params &form, qint64 &member)
{
    const bool publish = stream == Stream::Publish;
    // A media edge pulling a stream for its viewers, whom it asked about itself.
    if (stream == Stream::Pull || (!publish && isRelay(s, form)))
        return true;
    const auto resolved = s.tokens.resolve(s.db, form.text(u"token"_s));
    if (!resolved)
        return false;
    member = *resolved;
    // nginx-rtmp reports the name as the client sent it: percent-encoded, as every player
    // asks for a pseudonym's stream.
    const QString name = form.text(u"name"_s);
    if (!publish) {
        // A block works both ways: neither sees the other's camera.
        const auto owner = s.members.idByPseudo(QUrl::fromPercentEncoding(name.toUtf8()));
        return !owner || !Blocks::around(s.db, s.polls, member).contains(*owner);
    }
    // The name must be exactly that of the token's member.
    const QByteArray own = QUrl::toPercentEncoding(s.members.pseudo(member));
    return !own.isEmpty() && name == QLatin1StringView(own);
}

} // namespace

std::optional<Action> actionFor(QStringView path)
{
    if (path == u"/media/publish")
        return Action::Publish;
    if (path == u"/media/play")
        return Action::Play;
    if (path == u"/media/update")
        return Action::Update;
    if (path == u"/media/edge/update")
        return Action::EdgeUpdate;
    return std::nullopt;
}

Answer answer(Services &s, Action action, bool post, const QByteArray &body)
{
    if (!post)
        return { Reply::error(Status::MethodNotAllowed, u"POST attendu"_s) };
    if (body.size() > MaxBody)
        return { Reply::error(Status::PayloadTooLarge, u"requete trop grande"_s) };
    // A field given twice refuses the question: the query appended as it came could
    // otherwise bring a second `name` after nginx's own.
    const auto form = Params::fromForm(body, Params::Repeats::Refused);
    qint64 member = 0;
    try {
        const auto stream = form ? streamOf(action, *form) : std::nullopt;
        if (stream && allowed(s, *stream, *form, member))
            return { QHttpServerResponse(Status::NoContent), member };
    } catch (const StorageError &) {
        return { Reply::error(Status::InternalServerError, u"stockage indisponible"_s), member };
    }
    return { Reply::error(Status::Forbidden, u"flux refuse"_s), member };
}

} // namespace MediaGate
