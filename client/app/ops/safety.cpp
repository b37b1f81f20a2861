/*
 * Builds the requests that block, unblock and report a member, and decodes the two answers that
 * carry data. The reasons of a report live in two parallel lists: a screen shows a caption and
 * hands the code at the same index to signaler.
 */
#include "safety.h"

#include "app/results.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace ops {

Request bloquer(const QString &pseudo)
{
    return writing(u"bloquer"_s, { { u"pseudo"_s, pseudo } });
}

Request debloquer(const QString &pseudo)
{
    return writing(u"debloquer"_s, { { u"pseudo"_s, pseudo } });
}

Call<BlockedMembers> bloques()
{
    return { reading(u"bloques"_s), [](const QByteArray &body) {
                BlockedMembers answer;
                for (const QJsonValue entry : results::jsonArray(body)) {
                    const QJsonObject m = entry.toObject();
                    const QString pseudo = results::text(m.value(u"pseudo"_s));
                    // An entry without a pseudonym is skipped, since bloquer and debloquer name a
                    // member by nothing else.
                    if (pseudo.isEmpty())
                        continue;
                    answer.members.append({ pseudo, results::text(m.value(u"indice"_s)),
                        results::text(m.value(u"genre"_s)), results::text(m.value(u"photoa"_s)) });
                }
                return answer;
            } };
}

const QStringList &motifsSignalement()
{
    // Index ties this list to libellesSignalement: "fauxprofil" and "Faux profil" are both at 1.
    // Add, remove or reorder in both together. Being static, the list is built on the first call
    // and the returned reference stays valid afterwards.
    static const QStringList codes { u"harcelement"_s, u"fauxprofil"_s, u"contenuchoquant"_s,
        u"mineur"_s, u"autre"_s };
    return codes;
}

const QStringList &libellesSignalement()
{
    static const QStringList captions { u"Harcèlement"_s, u"Faux profil"_s, u"Contenu choquant"_s,
        u"Mineur"_s, u"Autre"_s };
    return captions;
}

Call<ReportAnswer> signaler(const QString &pseudo, const QString &motif, const QString &texte)
{
    return { writing(u"signaler"_s,
                 { { u"pseudo"_s, pseudo }, { u"motif"_s, motif }, { u"commentaire"_s, texte } }),
        [](const QByteArray &body) {
            // Presence and value are read apart, so a `signale` of 0 means answered but not
            // stored, while a missing one means no usable answer.
            const QJsonValue signale = results::jsonObject(body).value(u"signale"_s);
            return ReportAnswer { !signale.isUndefined(), results::greaterThanZero(signale) };
        } };
}

} // namespace ops
