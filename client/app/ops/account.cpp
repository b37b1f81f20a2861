/*
 * Builds the requests for the member's own account and decodes their answers. The five writes
 * share decodeAccount(), which maps the answer to one outcome, so a new refusal reason is added in
 * one place. The export is a read whose body goes to a file, so its decoder ignores what it is
 * given.
 */
#include "account.h"

#include "app/results.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace ops {

namespace {

AccountAnswer decodeAccount(const QByteArray &body)
{
    const QJsonObject answer = results::jsonObject(body);
    const QJsonValue ok = answer.value(u"ok"_s);
    if (results::looseEquals(ok, 1))
        return { AccountAnswer::Done };
    // Neither 1 nor 0: the empty braces leave the outcome at its default, Unknown.
    if (!results::looseEquals(ok, 0))
        return {};
    const QString erreur = results::text(answer.value(u"erreur"_s));
    // Both words match the field that carries the current password: ancien in changermotdepasse(),
    // passe in supprimercompte(). So ok 0 with erreur "passe" gives WrongPassword.
    if (erreur == "ancien"_L1 || erreur == "passe"_L1)
        return { AccountAnswer::WrongPassword };
    if (erreur == "nouveau"_L1)
        return { AccountAnswer::RefusedNewPassword };
    if (erreur == "code"_L1)
        return { AccountAnswer::WrongCode };
    // A refusal for a reason not listed above also ends as Unknown, so Unknown does not mean that
    // the server accepted.
    return {};
}

} // namespace

Call<AccountAnswer> changermotdepasse(const QString &ancien, const QString &nouveau)
{
    return { writing(
                 u"changermotdepasse"_s, { { u"ancien"_s, ancien }, { u"nouveau"_s, nouveau } }),
        decodeAccount };
}

Call<AccountAnswer> deconnexionpartout()
{
    return { writing(u"deconnexionpartout"_s), decodeAccount };
}

Call<AccountAnswer> supprimercompte(const QString &passe)
{
    return { writing(u"supprimercompte"_s, { { u"passe"_s, passe } }), decodeAccount };
}

Call<AccountAnswer> motdepasseoublie(const QString &identifiant)
{
    return { writing(u"motdepasseoublie"_s, { { u"identifiant"_s, identifiant } }), decodeAccount };
}

Call<AccountAnswer> nouveaumotdepasse(
    const QString &identifiant, const QString &code, const QString &nouveau)
{
    return {
        writing(u"nouveaumotdepasse"_s,
            { { u"identifiant"_s, identifiant }, { u"code"_s, code }, { u"nouveau"_s, nouveau } }),
        decodeAccount
    };
}

QString exportFileName()
{
    return u"velunor-donnees.zip"_s;
}

Call<SavedFile> exportdonnees(const QString &file)
{
    Request request = reading(u"exportdonnees"_s);
    request.saveTo = file;
    // The limit travels with the request: 256 * 1024 * 1024, or 268,435,456 bytes.
    request.maxBytes = MaxExportBytes;
    return { request, [](const QByteArray &) { return SavedFile {}; } };
}

} // namespace ops
