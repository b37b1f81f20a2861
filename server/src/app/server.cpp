/*
 * Takes an HTTP request from its path to its answer. `handle` sorts it into an API operation, a
 * photo or a media action; `route` picks the thread for an operation, and `run` then admits the
 * caller, sets up the log and any replay, and calls the handler. Each operation's answer is
 * counted and logged through `answered`, whether it was refused early or came from the handler.
 * Storage faults end as a 500 answer. `sweepPresence` stands apart and clears out members who have
 * gone silent.
 */
#include "server.h"

#include "auth/bearer.h"
#include "auth/passwords.h"
#include "auth/tokens.h"
#include "core/clock.h"
#include "core/httpfront.h"
#include "core/reply.h"
#include "core/services.h"
#include "domain/duos.h"
#include "domain/erasure.h"
#include "domain/members.h"
#include "front/forwarded.h"
#include "live/livestate.h"
#include "live/roomstate.h"
#include "logformat.h"
#include "media/mediagate.h"
#include "metrics/requests.h"
#include "photos/photostore.h"
#include "replay/replays.h"
#include "storage/database.h"
#include "worker.h"
#include "workerpool.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

Q_LOGGING_CATEGORY(lcRequests, "velunor.requests")

void VelunorServer::handle(Request &&req, const Respond &respond)
{
    const QString &path = req.path();
    if (path.startsWith("/api/"_L1)) {
        // Five characters are cut, so `/api/x` looks up `x`. An unknown name falls through to the
        // 404 at the end.
        if (const Operation *op = m_byPath.value(path.mid(5)))
            return route(*op, std::move(req), respond);
    } else if (path.startsWith("/photos/"_L1) && req.method() == Request::Method::Get) {
        return servePhoto(path.mid(8), respond);
    } else if (const auto action = MediaGate::actionFor(path)) {
        // Answered right on the serving thread. No operation stands behind it, so it is logged but
        // not counted in the request metrics.
        QElapsedTimer timer;
        timer.start();
        auto [response, member] = MediaGate::answer(
            t_serving->services(), *action, req.method() == Request::Method::Post, req.body());
        logRequest(path, member, response.statusCode(), timer.nsecsElapsed() / 1000);
        return respond(std::move(response));
    }
    respond(Reply::notFound(u"operation inconnue"_s));
}

namespace {

// Returns the first match. A missing header and an empty one look the same to callers.
QByteArray headerValue(const Request &req, const char *name)
{
    for (const auto &[header, value] : req.headers()) {
        if (header.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

void VelunorServer::route(const Operation &op, Request &&req, const Respond &respond)
{
    // These run to their end on the current thread, so a slow handler here holds up the other
    // requests it serves.
    if (op.pool == Pool::Serving)
        return run(t_serving->services(), op, req, respond);
    // Asked before queueing, so that a client whose photo was just refused takes no place in the
    // upload pool.
    if (op.pool == Pool::Upload
        && m_photos->refusals().paused(
            bearerToken(headerValue(req, "authorization")), m_clock.steadyMs())) {
        // Member 0 and no duration, as the token has not been resolved at this point.
        answered(op, 0, Status::TooManyRequests, 0);
        QHttpServerResponse paused
            = Reply::error(Status::TooManyRequests, u"photo refusee a l'instant"_s);
        paused.setHeader("Retry-After", "3"); // the pause after a refusal
        return respond(std::move(paused));
    }
    WorkerPool &pool = op.pool == Pool::SignIn ? *m_signIns
        : op.pool == Pool::Upload              ? *m_uploads
                                               : *m_writes;
    // One member's writes run in the order they arrive: the room's entry, then its camera flag,
    // must not be applied the other way round on two threads.
    const QByteArray token
        = op.pool == Pool::Writes ? headerValue(req, "authorization") : QByteArray();
    // The same header hashes to the same number, which keeps one member's writes together. The
    // other pools, and writes without a token, pass no affinity.
    const auto affinity = token.isEmpty() ? std::optional<size_t>() : qHash(token);
    // The job outlives this call, so it shares ownership of the request. `op` is captured by
    // reference and must stay in place until the job has run.
    auto held = std::make_shared<const Request>(std::move(req));
    const bool taken = pool.submit(
        [this, &op, held, respond](Services &s) { run(s, op, *held, respond); }, affinity);
    // A pool that does not take the job never calls `respond`, so the answer has to be given here.
    if (!taken) {
        answered(op, 0, Status::ServiceUnavailable, 0);
        respond(Reply::error(Status::ServiceUnavailable, u"serveur occupe"_s));
    }
}

void VelunorServer::servePhoto(const QString &path, const Respond &respond)
{
    const bool placeholder = path == "defaut.jpg"_L1;
    const QStringList parts = path.split(u'/');
    std::optional<QString> file;
    if (placeholder)
        file = m_photos->placeholderFile();
    else if (parts.size() == 3)
        file = m_photos->fileFor(parts[0], parts[1], parts[2]);
    if (!file)
        return respond(Reply::notFound(u"photo inconnue"_s));
    QHttpServerResponse response = QHttpServerResponse::fromFile(*file);
    // `fromFile` answers 404 when the file is gone, and that must not go out with a photo's
    // caching header.
    if (response.statusCode() == Status::Ok) {
        response.setHeader("Cache-Control",
            placeholder ? PhotoStore::PlaceholderCaching : PhotoStore::PhotoCaching);
    }
    respond(std::move(response));
}

namespace {

// Runs the handler; a storage fault becomes the answer, so whoever records it sees it too.
void dispatch(const Operation &op, Call &call, const Respond &respond)
{
    // Covers what an asynchronous handler throws before it returns; a later fault does not pass
    // through here.
    try {
        if (op.asyncHandler)
            return op.asyncHandler(call, respond);
        respond(op.handler(call));
    } catch (const StorageError &) {
        respond(Reply::error(Status::InternalServerError, u"stockage indisponible"_s));
    }
}

} // namespace

// Returns the refusal, or nothing when the request may go on; `params`, `member` and `token` are
// then filled. The checks that need no database come first. `member` stays 0 for an operation
// without a token.
std::optional<QHttpServerResponse> VelunorServer::admit(Services &s, const Operation &op,
    const Request &req, std::optional<Params> &params, qint64 &member, QString &token)
{
    if (req.method() != Request::Method::Post)
        return Reply::error(Status::MethodNotAllowed, u"POST attendu"_s);
    if (req.body().size() > op.maxBody)
        return Reply::error(Status::PayloadTooLarge, u"requete trop grande"_s);
    params = Params::fromForm(req.body());
    if (!params)
        return Reply::badRequest(u"formulaire invalide"_s);
    member = 0;
    token = bearerToken(headerValue(req, "authorization"));
    if (op.needsToken) {
        const auto resolved = m_tokens->resolve(s.db, token);
        if (!resolved)
            return Reply::error(Status::Unauthorized, u"jeton absent ou inconnu"_s);
        member = *resolved;
        // Only a resolved token counts as a sign of life.
        m_presence->touch(member);
    }
    return std::nullopt;
}

void VelunorServer::run(
    Services &s, const Operation &op, const Request &req, const Respond &respond)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<Params> params;
    qint64 member = 0;
    QString token;
    const QByteArray requestId = LogFormat::requestId(
        headerValue(req, "x-request-id"), headerValue(req, "idempotency-key"));
    // Resolving the token reads the database, so admission can fail on storage before `dispatch`
    // is there to catch it.
    try {
        if (auto refusal = admit(s, op, req, params, member, token)) {
            answered(op, member, refusal->statusCode(), timer.nsecsElapsed() / 1000, requestId);
            return respond(std::move(*refusal));
        }
    } catch (const StorageError &) {
        answered(op, member, Status::InternalServerError, timer.nsecsElapsed() / 1000, requestId);
        return respond(Reply::error(Status::InternalServerError, u"stockage indisponible"_s));
    }
    // Wraps the responder so that the record is made when the answer is given, which for an
    // asynchronous handler may be long after `run` has returned.
    const Respond logged
        = respond.observed([this, &op, member, timer, requestId](const QHttpServerResponse &r) {
              answered(op, member, r.statusCode(), timer.nsecsElapsed() / 1000, requestId);
          });
    // The header is ignored, not refused, for operations that do not remember their answers.
    const QByteArray key = op.remembersAnswer ? headerValue(req, "idempotency-key") : QByteArray();
    if (!key.isEmpty() && !ReplayId::validKey(key))
        return logged(Reply::badRequest(u"cle d'idempotence invalide"_s));
    // Member and body are part of the identity along with the key and path, so two members who
    // pick the same key do not share one.
    const ReplayId replay
        = key.isEmpty() ? ReplayId() : ReplayId::of(key, op.path, member, req.body());
    // A resend that waits for another process may run from a timer, after this returns.
    const auto kept = std::make_shared<const Params>(std::move(*params));
    const auto call = std::make_shared<Call>(
        Call { *kept, member, Forwarded::memberAddress(req, QHostAddress(m_config.trustedProxy)),
            token, s, replay.digest });
    // `kept` is captured next to `call` so that the parameters live as long as the call that was
    // built from them.
    const auto apply = [&op, kept, call](const Respond &answer) { dispatch(op, *call, answer); };
    if (key.isEmpty())
        return apply(logged);
    m_replays->handle(s, replay, logged, apply, !op.asyncHandler);
}

void VelunorServer::answered(const Operation &op, qint64 member, Status status, qint64 micros,
    const QByteArray &requestId) const
{
    // The index is the distance from the table's start, so `op` must be an element of
    // `m_operations` and not a copy: the third one gives 2. The metrics take nanoseconds, so 1500
    // µs is recorded as 1500000.
    m_requests->record(size_t(&op - m_operations.data()), int(status), micros * 1000);
    logRequest(op.path, member, status, micros, requestId);
}

void VelunorServer::logRequest(const QString &path, qint64 member, Status status, qint64 micros,
    const QByteArray &requestId) const
{
    // Must be alive when the line below is logged, on the same thread, for the JSON form to carry
    // the id.
    const LogFormat::RequestScope scope(requestId);
    if (m_config.logRequests)
        qCInfo(lcRequests, "%s member=%lld status=%d %lldus", qPrintable(path), member, int(status),
            micros);
}

void VelunorServer::sweepPresence()
{
    try {
        for (qint64 member : m_presence->sweep())
            services().room.leave(member);
        // Limits pruning to once a minute however often the sweep runs: after a prune at 100000 ms
        // the next is due from 160000 ms. The steady clock keeps that interval free of wall clock
        // changes, while the prune itself works with epoch seconds.
        if (m_clock.steadyMs() - m_lastPrune >= 60'000) {
            m_lastPrune = m_clock.steadyMs();
            Erasure::prune(services().db, m_clock.epochSeconds());
        }
    } catch (const StorageError &) {
        // The next sweep tries again.
    }
}
