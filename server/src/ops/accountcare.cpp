// The member's own account: his password, his sessions, the deletion of his account.
#include "accountcare.h"

#include "auth/passwords.h"
#include "auth/tokens.h"
#include "core/clock.h"
#include "core/services.h"
#include "domain/erasure.h"
#include "live/livestate.h"
#include "storage/sql_account.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse AccountCare::throttled(qint64 retryAfterMs)
{
    QHttpServerResponse response = Reply::error(Status::TooManyRequests, u"trop de tentatives"_s);
    // Rounded up to whole seconds and never below 1: 0 ms would give 0 and is raised to 1, while
    // 1500 ms gives 2.
    response.setHeader(
        "Retry-After", QByteArray::number(qMax<qint64>(1, (retryAfterMs + 999) / 1000)));
    return response;
}

// `field` is the name of the request parameter at fault, such as `ancien`, `nouveau` or `passe`,
// which lets the client point at the right input.
QHttpServerResponse AccountCare::refused(const QString &field)
{
    return Reply::json(QJsonObject { { u"ok"_s, 0 }, { u"erreur"_s, field } });
}

namespace {

using AccountCare::finish;
/// What runs once the password matched, on the serving thread.
using OnMatch = std::function<void(Services *, const Respond &)>;

/// Checks the member's own password under the sign-in limits, as a sign-in does: counted before
/// the hash, taken back when it matches. A wrong one is answered `{"ok":0,"erreur":field}`.
void withPassword(Call &call, const Respond &respond, const QString &password, const QString &field,
    const OnMatch &onMatch)
{
    Services &s = call.services;
    // Nothing has been counted yet at this point. No real wait is known, so a fixed second is
    // announced.
    if (s.passwords.busy())
        return respond(AccountCare::throttled(1000));
    // The limiter key comes from the signed-in member's own row, not from the request, so the
    // caller cannot choose which account his attempts count against.
    QString key, hash;
    QSqlQuery &row = s.db.run(Sql::memberPassHash, { call.member });
    if (row.next()) {
        key = row.value(u"pseudo_key"_s).toString();
        hash = row.value(u"pass_hash"_s).toString();
    }
    row.finish();
    qint64 retryAfterMs = 0;
    const auto attempt = s.presence.admitSignIn(key, call.address, &retryAfterMs);
    if (!attempt)
        return respond(AccountCare::throttled(retryAfterMs));
    Services *services = &s;
    // The continuation outlives this function, so it copies `onMatch` and `field` and leaves
    // `call` out.
    s.passwords.verify(hash, password)
        .then(s.context, [services, respond, field, onMatch, attempt = *attempt](bool match) {
            if (!match)
                return finish(respond, [&] { return AccountCare::refused(field); });
            services->presence.signInSucceeded(attempt);
            // No answer is sent here after a match: each `onMatch` must end in a `finish` of its
            // own, or the request stays unanswered.
            onMatch(services, respond);
        });
}

void changermotdepasse(Call &call, const Respond &respond)
{
    const QString nouveau = call.params.text(u"nouveau"_s);
    // Checked first, so an unacceptable new password costs neither a hash nor a counted attempt.
    if (!Passwords::acceptable(nouveau))
        return respond(AccountCare::refused(u"nouveau"_s));
    // Copied out of `call` because they are needed two hashes later: the old password is verified,
    // then the new one hashed, and only then is anything written.
    const qint64 member = call.member;
    const QString token = call.token;
    withPassword(call, respond, call.params.text(u"ancien"_s), u"ancien"_s,
        [member, token, nouveau](Services *s, const Respond &respond) {
            s->passwords.hash(nouveau).then(s->context, [s, respond, member, token](QString hash) {
                finish(respond, [&] {
                    if (hash.isEmpty())
                        return Reply::error(Status::InternalServerError, u"hachage impossible"_s);
                    s->db.run(Sql::setPassHash, { hash, s->clock.epochSeconds(), member });
                    // Runs only once the new hash is written, as a storage fault above skips it.
                    // The caller's own token is passed along here, whereas deconnexionpartout
                    // passes none.
                    s->tokens.revokeAll(s->db, member, token);
                    return Reply::ok();
                });
            });
        });
}

QHttpServerResponse deconnexionpartout(Call &call)
{
    call.services.tokens.revokeAll(call.services.db, call.member);
    return Reply::ok();
}

// Asks for the password again although the member is signed in. The erasure runs inside `finish`,
// so a storage fault is answered with an error and not with the final ok.
void supprimercompte(Call &call, const Respond &respond)
{
    const qint64 member = call.member;
    withPassword(call, respond, call.params.text(u"passe"_s), u"passe"_s,
        [member](Services *s, const Respond &respond) {
            finish(respond, [&] {
                Erasure::erase(*s, member);
                return Reply::ok();
            });
        });
}

/// An operation whose answer comes from slow work (a password hash), on the sign-in pool.
Operation slow(Operation op, AsyncHandler handler)
{
    // Takes an operation built with an empty handler and gives it the asynchronous one.
    op.asyncHandler = std::move(handler);
    op.pool = Pool::SignIn;
    return op;
}

} // namespace

// The two operations that check a password go through `slow`; deconnexionpartout computes no hash
// and keeps its ordinary handler and pool.
void addAccountCareOperations(Operations &ops)
{
    ops.push_back(remembered(slow(memberOp(u"changermotdepasse"_s, {}), changermotdepasse)));
    ops.push_back(remembered(memberOp(u"deconnexionpartout"_s, deconnexionpartout)));
    ops.push_back(remembered(slow(memberOp(u"supprimercompte"_s, {}), supprimercompte)));
}
