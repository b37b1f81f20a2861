/*
 * Builds the mailbox requests and decodes the answers that a screen reads. The three that send
 * mail take an idempotency key from the caller, attached by keyed(); newMailKey() makes one.
 * Because the key comes from outside, the caller can send the same mail again under the same key.
 */
#include "mail.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace ops {

namespace {

Request keyed(Request request, const QByteArray &idempotencyKey)
{
    // The request came by value, so the caller's own is untouched. writing() has no parameter for
    // the key, hence this extra step.
    request.idempotencyKey = idempotencyKey;
    return request;
}

} // namespace

Call<Mailbox> recupmessage()
{
    return { reading(u"recupmessage"_s), [](const QByteArray &body) {
                const std::optional<QJsonValue> result = results::json(body);
                // The first member records whether results::json() gave a value, which keeps an
                // unreadable answer apart from an empty mailbox: "[]" gives true with no rows.
                Mailbox mailbox { result.has_value(), {} };
                // A value that is not an array leaves the rows empty; a row that is not an object
                // still adds a record.
                if (result && result->isArray())
                    for (const QJsonValue row : result->toArray())
                        mailbox.rows.append(results::toRecord(row.toObject()));
                return mailbox;
            } };
}

Request supprimermessage(const QString &indice, const QString &pseudo)
{
    return writing(u"supprimermessage"_s, { { u"indice"_s, indice }, { u"pseudo"_s, pseudo } });
}

Call<Mail> infomessage(const QString &indice)
{
    return { reading({ u"infomessage"_s, u"liremessagebal/infomessage"_s },
                 { { u"indice"_s, indice } }),
        [](const QByteArray &body) {
            const QJsonObject result = results::jsonObject(body);
            return Mail { results::text(result.value(u"message"_s)),
                results::text(result.value(u"photoa"_s)) };
        } };
}

Call<MailSent> repondrebals(const QString &pseudo, const QString &indice, const QString &repmessage,
    const QByteArray &idempotencyKey)
{
    // Any body that results::json() can read counts as sent; its content is not looked at.
    return { keyed(writing(u"repondrebals"_s,
                       { { u"pseudo"_s, pseudo }, { u"indice"_s, indice },
                           { u"repmessage"_s, repmessage } }),
                 idempotencyKey),
        [](const QByteArray &body) { return MailSent { results::json(body).has_value() }; } };
}

Request lecontacterbal(const QString &pseudo, const QString &indice, const QString &textarea,
    const QByteArray &idempotencyKey)
{
    return keyed(
        writing(u"lecontacterbal"_s,
            { { u"pseudo"_s, pseudo }, { u"indice"_s, indice }, { u"textarea"_s, textarea } }),
        idempotencyKey);
}

Request envoimessage(const QString &pseudo, const QString &area, const QByteArray &idempotencyKey)
{
    return keyed(writing(u"envoimessage"_s, { { u"pseudo"_s, pseudo }, { u"area"_s, area } }),
        idempotencyKey);
}

QByteArray newMailKey()
{
    // Each call gives a new random key, 36 characters with its hyphens. Make it once per mail and
    // keep it for the retries: a fresh key would make a retry look like another mail.
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

} // namespace ops
