// Sign-in, registration and the postcode check.
#include "auth/passwords.h"
#include "auth/tokens.h"
#include "core/clock.h"
#include "core/httpfront.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "domain/erasure.h"
#include "domain/localities.h"
#include "domain/members.h"
#include "live/livestate.h"
#include "live/loginlimiter.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

namespace {

// Runs the storage part of a slow operation on the serving thread, faults included; its
// writes commit with the answer kept for a resend.
template <typename Work> void finish(const Respond &respond, Work work)
{
    // `work` and the lambda around it are borrowed by reference, so they must run before this call
    // returns. Anything `work` uses after a hash has to be held by the continuation that calls
    // `finish`, not by the original handler's stack.
    respond.finish([&]() -> QHttpServerResponse {
        try {
            return work();
        } catch (const StorageError &) {
            // Only StorageError becomes this 500; any other exception passes through.
            return Reply::error(Status::InternalServerError, u"stockage indisponible"_s);
        }
    });
}

// Last step of both a successful sign-in and a registration: the member's record is the body, with
// a newly issued token added to it. It uses the database, so both callers run it inside `finish`,
// where a storage fault still gets an answer.
QHttpServerResponse signedIn(Services &s, qint64 member)
{
    QJsonObject record = s.members.record(member);
    record.insert(u"token"_s, s.tokens.issue(s.db, member));
    s.presence.touch(member);
    return Reply::json(record);
}

struct LoginRequest {
    QString pseudo;
    QString passe;
};

// A throttled attempt: 429, which the sign-in screen shows as "wait", with the wait itself.
QHttpServerResponse throttled(qint64 retryAfterMs)
{
    QHttpServerResponse response = Reply::error(Status::TooManyRequests, u"trop de tentatives"_s);
    // Rounded up, so that the client is not told to come back too early: 1500 ms gives 2 seconds,
    // 2000 ms gives 2, and 1 ms gives 1.
    response.setHeader("Retry-After", QByteArray::number((retryAfterMs + 999) / 1000));
    return response;
}

// Works in two stages: the limits and the member's row are handled now, the answer once the hash
// is checked. The continuation copies what it needs and does not keep `call`, as this function has
// returned by the time it runs.
void loginpseudo(Call &call, const Respond &respond)
{
    const LoginRequest req { call.params.text(u"pseudo"_s), call.params.text(u"passe"_s) };
    Services &s = call.services;
    // Tested before the attempt is counted, so a request turned away because the server is busy
    // does not use up one of the member's attempts.
    if (s.passwords.busy())
        return respond(Reply::error(Status::TooManyRequests, u"serveur occupe"_s));
    // The same key serves the limiter and the lookup, so spellings that reduce to one key share
    // one count.
    const QString key = Members::pseudoKey(req.pseudo);
    qint64 retryAfterMs = 0;
    // Counted before the hash, so that parallel attempts cannot outrun the limits.
    const auto attempt = s.presence.admitSignIn(key, call.address, &retryAfterMs);
    if (!attempt)
        return respond(throttled(retryAfterMs));
    qint64 member = 0;
    QString hash;
    bool suspended = false;
    // With no matching row, `member` stays 0 and `hash` stays empty, and the request still goes
    // through `verify`; an unknown pseudonym has no answer of its own here.
    QSqlQuery &row = s.db.run(Sql::memberLogin, { key });
    if (row.next()) {
        const Columns columns(row);
        member = row.value(columns[u"id"_s]).toLongLong();
        hash = row.value(columns[u"pass_hash"_s]).toString();
        suspended = row.value(columns[u"suspended"_s]).toInt() != 0;
    }
    row.finish();
    Services *services = &s;
    s.passwords.verify(hash, req.passe)
        .then(s.context, [services, respond, member, suspended, attempt = *attempt](bool match) {
            finish(respond, [&] {
                if (!match)
                    return Reply::json(QJsonObject { { u"valider"_s, 0 } });
                // Comes before the suspension test, so a suspended member who gives the right
                // password has his attempt taken back too.
                services->presence.signInSucceeded(attempt);
                // Told only to whoever holds the password.
                if (suspended)
                    return Reply::json(QJsonObject { { u"valider"_s, 0 }, { u"suspendu"_s, 1 } });
                services->db.run(Sql::touchLogin, { services->clock.epochSeconds(), member });
                return signedIn(*services, member);
            });
        });
}

struct RegistrationRequest {
    QString pseudo;
    QString passe;
    QString genre;
    QString cherche;
    int birthYear = 0;
    Localities::Match locality;
};

// Returns nothing as soon as one field is unacceptable, and the caller answers every such case
// with the same bad request.
std::optional<RegistrationRequest> parseRegistration(Call &call)
{
    // `toInt` gives 0 for text that is not a number and tolerates signs and spaces; this pattern
    // insists on four digits.
    static const QRegularExpression year(u"^[0-9]{4}$"_s);
    const Params &p = call.params;
    RegistrationRequest r { p.text(u"pseudo"_s), p.text(u"passe"_s), p.text(u"genre"_s),
        p.text(u"cherche"_s), p.text(u"annee"_s).toInt(), {} };
    const QStringList codes { u"1"_s, u"2"_s };
    // Only the year of birth is asked for, so the age is a difference of calendar years: in 2030,
    // a birth year of 2012 gives 18 and passes, while 2013 gives 17 and is refused.
    const int age = call.services.clock.now().date().year() - r.birthYear;
    if (!Members::validPseudo(r.pseudo) || !Passwords::acceptable(r.passe)
        || !codes.contains(r.genre) || !codes.contains(r.cherche)
        || !year.match(p.text(u"annee"_s)).hasMatch() || age < 18 || age > 120)
        return std::nullopt;
    r.locality = Localities::find(call.services.db, p.text(u"codepostal"_s), p.text(u"ville"_s));
    // No match and several matches are both refused, because the member is stored with a single
    // locality id.
    if (r.locality.rows != 1)
        return std::nullopt;
    return r;
}

// One answer for a pseudonym in use, one held after a deletion and one lost to a parallel
// registration, so the client cannot tell these apart.
QHttpServerResponse pseudoTaken()
{
    return Reply::json(QJsonObject { { u"rows"_s, 1 } });
}

void insertioninscrits(Call &call, const Respond &respond)
{
    const auto req = parseRegistration(call);
    if (!req)
        return respond(Reply::badRequest());
    Services &s = call.services;
    // A deleted member's pseudonym stays held so that nobody takes it to pass for him.
    if (s.members.idByPseudo(req->pseudo)
        || Erasure::pseudoHeld(s.db, req->pseudo, s.clock.epochSeconds()))
        return respond(pseudoTaken());
    // Comes after the pseudonym test, so a taken pseudonym is reported even while the server is
    // busy.
    if (s.passwords.busy())
        return respond(Reply::error(Status::TooManyRequests, u"serveur occupe"_s));
    Services *services = &s;
    s.passwords.hash(req->passe).then(s.context, [services, respond, r = *req](QString hash) {
        finish(respond, [&] {
            // An empty hash means the hashing failed; stopping here keeps a member without a
            // password hash out of the table.
            if (hash.isEmpty())
                return Reply::error(Status::InternalServerError, u"hachage impossible"_s);
            const qint64 now = services->clock.epochSeconds();
            const QVariant id = services->db.scalar(Sql::insertMember,
                { r.pseudo, Members::pseudoKey(r.pseudo), hash, r.genre, r.cherche, r.birthYear,
                    r.locality.id, now, now, now });
            // Another registration may have taken the pseudonym while the hash ran.
            return id.isValid() ? signedIn(*services, id.toLongLong()) : pseudoTaken();
        });
    });
}

// Uses the same lookup as the registration, which accepts a locality only when `rows` is 1.
QHttpServerResponse verifvillecodepostal(Call &call)
{
    const auto match = Localities::find(
        call.services.db, call.params.text(u"codepostal"_s), call.params.text(u"ville"_s));
    return Reply::json(QJsonObject { { u"rows"_s, match.rows }, { u"indice"_s, match.id },
        { u"nom_region"_s, match.region }, { u"code_region"_s, match.regionCode } });
}

} // namespace

void addAccountOperations(Operations &ops)
{
    // The handler slot is left empty and the asynchronous one filled, since these two answer after
    // a hash. Both also write, hence `remembered`; the postcode check only reads.
    ops.push_back(remembered(publicOp(u"loginpseudo"_s, {}, loginpseudo)));
    ops.push_back(remembered(publicOp(u"insertioninscrits"_s, {}, insertioninscrits)));
    ops.push_back(publicOp(u"verifvillecodepostal"_s, verifvillecodepostal));
}
