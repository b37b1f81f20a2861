// A forgotten password: a six-digit code by e-mail, then a new password with the code.
#include "accountcare.h"
#include "auth/passwords.h"
#include "auth/tokens.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/services.h"
#include "domain/mailer.h"
#include "domain/members.h"
#include "live/livestate.h"
#include "storage/sql_account.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <sodium.h>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

namespace {

using AccountCare::finish;
// The mail's text promises 30 minutes in words, so a change here has to be made in codeMail as
// well.
constexpr qint64 CodeLifeSeconds = 30 * 60;
// Bound into spendResetTry as the limit on how many guesses one code allows.
constexpr int CodeTries = 5;

// The account behind what was typed. pseudoKey is filled even when no account matches, because the
// request limits are counted under it.
struct Holder {
    qint64 id = 0; // 0: no such account
    QString pseudoKey, pseudo, mail;
};

// Accepts a pseudonym or a mail address: the text is looked up both as a pseudo key and trimmed in
// lower case. On a match the account's own key replaces the typed one, so asking by name and
// asking by address count against the same limit.
Holder holderOf(Services &s, const QString &identifiant)
{
    const QString key = identifiant.trimmed().toLower();
    Holder holder { 0, Members::pseudoKey(identifiant), {}, {} };
    QSqlQuery &row = s.db.run(Sql::memberByIdentifier, { Members::pseudoKey(identifiant), key });
    if (row.next()) {
        holder = { row.value(u"id"_s).toLongLong(), row.value(u"pseudo_key"_s).toString(),
            row.value(u"pseudo"_s).toString(), row.value(u"mail"_s).toString() };
    }
    row.finish();
    return holder;
}

bool mailable(const QString &address)
{
    static const QRegularExpression plain(
        u"^[^@\\s<>\"(),;:]+@[^@\\s<>\"(),;:]+\\.[^@\\s<>\"(),;:]+$"_s);
    return plain.match(address).hasMatch();
}

// Both values go in with a single arg call, so a pseudo that itself contains %2 is not replaced by
// the code.
Mailer::Mail codeMail(const Holder &holder, const QString &code)
{
    return { holder.mail, u"Votre code pour changer de mot de passe"_s,
        u"Bonjour %1,\n\n"
        "Vous avez demandé à changer le mot de passe de votre compte velunor.\n"
        "Votre code : %2\n\n"
        "Il est valable 30 minutes, pour une seule fois. Si vous n'avez rien demandé, ignorez ce "
        "message : votre mot de passe ne change pas.\n\n"
        "L'équipe velunor\n"_s.arg(holder.pseudo, code) };
}

// Answers the same ok whether or not an account matched, so the reply does not tell which names
// exist. The work runs in two stages: limits and code here, then storage and mail once the hash is
// ready.
void motdepasseoublie(Call &call, const Respond &respond)
{
    Services &s = call.services;
    if (s.passwords.busy())
        return respond(AccountCare::throttled(1000));
    const Holder holder = holderOf(s, call.params.text(u"identifiant"_s));
    // Limits of their own, apart from the sign-in's: per account (or per unknown name) and per
    // address. Every request counts.
    qint64 retryAfterMs = 0;
    if (!s.presence.admitSignIn(
            u"mdp:"_s + holder.pseudoKey, u"mdp:"_s + call.address, &retryAfterMs))
        return respond(AccountCare::throttled(retryAfterMs));
    // The bound is exclusive, so codes run from 0 to 999999 and are padded to six digits: 42
    // becomes 000042. Without the padding, nouveaumotdepasse would refuse the shorter ones.
    const QString code = QString::number(randombytes_uniform(1'000'000)).rightJustified(6, u'0');
    // The code's hash costs the same whether the account exists or not; only the mail differs,
    // and it leaves after the answer.
    const bool sends = holder.id != 0 && mailable(holder.mail);
    Services *services = &s;
    // Runs later, in the thread of s.context, so it captures copies and a pointer to the services,
    // and nothing that refers to call.
    s.passwords.hash(code).then(s.context, [services, respond, holder, code, sends](QString hash) {
        finish(respond, [&] {
            if (hash.isEmpty())
                return Reply::error(Status::InternalServerError, u"hachage impossible"_s);
            if (sends) {
                const qint64 now = services->clock.epochSeconds();
                // Only the hash is stored; the code itself leaves in the mail alone. Its life is
                // counted from this moment, after the hashing.
                services->db.run(Sql::putResetCode, { holder.id, hash, now + CodeLifeSeconds });
                const ServerConfig &config = services->config;
                // Waiting for the commit keeps a code from being mailed when its row was not
                // stored. The mail is built now and held by value, while config is a reference
                // into the services.
                services->db.afterCommit(
                    [&config, mail = codeMail(holder, code)] { Mailer::send(config, mail); });
            }
            return Reply::ok();
        });
    });
}

// Called only once the code has been verified, since it asks for no proof itself. If hashing fails
// nothing is written, so the old password stays valid.
void setPassword(Services *s, const Respond &respond, qint64 member, const QString &nouveau)
{
    s->passwords.hash(nouveau).then(s->context, [s, respond, member](QString hash) {
        finish(respond, [&] {
            if (hash.isEmpty())
                return Reply::error(Status::InternalServerError, u"hachage impossible"_s);
            s->db.run(Sql::setPassHash, { hash, s->clock.epochSeconds(), member });
            // Deleting the code makes it good for a single use, and revoking the tokens ends the
            // access that was granted under the old password.
            s->db.run(Sql::deleteResetCode, { member });
            s->tokens.revokeAll(s->db, member);
            return Reply::ok();
        });
    });
}

void nouveaumotdepasse(Call &call, const Respond &respond)
{
    static const QRegularExpression sixDigits(u"^[0-9]{6}$"_s);
    const QString code = call.params.text(u"code"_s).trimmed();
    const QString nouveau = call.params.text(u"nouveau"_s);
    // Checked before the code, as is the busy state below, so an unacceptable password or a busy
    // server costs none of the tries.
    if (!Passwords::acceptable(nouveau))
        return respond(AccountCare::refused(u"nouveau"_s));
    Services &s = call.services;
    if (s.passwords.busy())
        return respond(AccountCare::throttled(1000));
    const Holder holder = holderOf(s, call.params.text(u"identifiant"_s));
    // Each check spends one of the code's tries, before the hash is compared.
    QString hash;
    if (holder.id != 0 && sixDigits.match(code).hasMatch()) {
        QSqlQuery &row
            = s.db.run(Sql::spendResetTry, { holder.id, s.clock.epochSeconds(), CodeTries });
        // No row means there is no code left to check against, and hash stays empty.
        if (row.next())
            hash = row.value(u"code_hash"_s).toString();
        row.finish();
    }
    Services *services = &s;
    // An unknown account, a malformed code and a spent one all go through this same call instead
    // of returning early, and a mismatch is reported only as a wrong code. Changing the password
    // depends on this result alone.
    s.passwords.verify(hash, code)
        .then(s.context, [services, respond, member = holder.id, nouveau](bool match) {
            if (!match)
                return finish(respond, [] { return AccountCare::refused(u"code"_s); });
            setPassword(services, respond, member, nouveau);
        });
}

} // namespace

// Both are public operations, since someone who forgot his password cannot sign in first.
void addPasswordResetOperations(Operations &ops)
{
    ops.push_back(remembered(publicOp(u"motdepasseoublie"_s, {}, motdepasseoublie)));
    ops.push_back(remembered(publicOp(u"nouveaumotdepasse"_s, {}, nouveaumotdepasse)));
}
