/*
 * Builds the calls that sign a member in, check a postcode against a town and register a member.
 * Sign-in and registration copy the answer into record only when it is no refusal, so usable() can
 * serve as the test of success. The postcode check yields an indice and a region name, two of the
 * values that registration sends.
 */
#include "signin.h"

#include "app/results.h"

using namespace Qt::StringLiterals;

namespace ops {

Call<SignIn> loginpseudo(const QString &pseudo, const QString &passe)
{
    return { writing(u"loginpseudo"_s, { { u"pseudo"_s, pseudo }, { u"passe"_s, passe } }),
        [](const QByteArray &body) {
            const QJsonObject result = results::jsonObject(body);
            SignIn answer;
            answer.refused = results::looseEquals(result.value(u"valider"_s), 0);
            // suspendu counts only in a refused answer: valider 0 with suspendu 1 sets both flags,
            // valider 0 with suspendu 0 sets refused alone.
            answer.suspended
                = answer.refused && results::greaterThanZero(result.value(u"suspendu"_s));
            // A refusal is itself a non-empty object, so storing it would make usable() true.
            if (!answer.refused)
                answer.record = result;
            return answer;
        } };
}

Call<PostcodeCheck> verifvillecodepostal(const QString &codepostal, const QString &ville)
{
    return { { u"verifvillecodepostal"_s,
                 { { u"codepostal"_s, codepostal }, { u"ville"_s, ville } } },
        [](const QByteArray &body) {
            const QJsonObject result = results::jsonObject(body);
            // An empty result can come from a body that is no object or from a real "{}", so the
            // text itself decides in that case. indice falls back to 0 when its text is no number.
            return PostcodeCheck { !result.isEmpty() || body.trimmed() == "{}",
                results::looseEquals(result.value(u"rows"_s), 1),
                results::text(result.value(u"indice"_s)).toInt(),
                results::text(result.value(u"nom_region"_s)),
                results::text(result.value(u"code_region"_s)) };
        } };
}

Call<Registration> insertioninscrits(const NewMember &m)
{
    const Params params { { u"pseudo"_s, m.pseudo }, { u"passe"_s, m.passe },
        { u"genre"_s, m.genre }, { u"cherche"_s, m.cherche }, { u"annee"_s, m.annee },
        { u"codepostal"_s, m.codepostal }, { u"ville"_s, m.ville },
        { u"indice"_s, QString::number(m.indice) }, { u"nomregion"_s, m.nomregion } };
    return { writing(u"insertioninscrits"_s, params), [](const QByteArray &body) {
                const QJsonObject result = results::jsonObject(body);
                Registration answer;
                // rows above 0 means the pseudonym exists; record then stays empty, as for a
                // refused sign-in.
                answer.taken = results::greaterThanZero(result.value(u"rows"_s));
                if (!answer.taken)
                    answer.record = result;
                return answer;
            } };
}

} // namespace ops
