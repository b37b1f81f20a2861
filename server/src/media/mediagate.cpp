#include "mediagate.h"

#include "app/params.h"
#include "app/reply.h"
#include "app/services.h"
#include "auth/tokens.h"
#include "domain/members.h"
#include "storage/database.h"

#include <QUrl>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

namespace MediaGate {

namespace {

/// Whether the form's token allows the action; `member` is set to the token's member.
bool allowed(Services &s, Action action, const Params &form, qint64 &member)
{
    const bool publish = action == Action::Publish;
    if (form.text(u"call"_s) != (publish ? "publish"_L1 : "play"_L1)
        || form.text(u"app"_s) != Application)
        return false;
    const auto resolved = s.tokens.resolve(s.db, form.text(u"token"_s));
    if (!resolved)
        return false;
    member = *resolved;
    if (!publish)
        return true;
    // nginx-rtmp reports the name as the client sent it: percent-encoded, as every player
    // asks for a pseudonym's stream. The name must be exactly that of the token's member.
    const QByteArray own = QUrl::toPercentEncoding(s.members.pseudo(member));
    return !own.isEmpty() && form.text(u"name"_s) == QLatin1StringView(own);
}

} // namespace

std::optional<Action> actionFor(QStringView path)
{
    if (path == u"/media/publish")
        return Action::Publish;
    if (path == u"/media/play")
        return Action::Play;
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
        if (form && allowed(s, action, *form, member))
            return { QHttpServerResponse(Status::NoContent), member };
    } catch (const StorageError &) {
        return { Reply::error(Status::InternalServerError, u"stockage indisponible"_s), member };
    }
    return { Reply::error(Status::Forbidden, u"flux refuse"_s), member };
}

} // namespace MediaGate
