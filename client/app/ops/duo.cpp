/*
 * Builds the requests of the duo screens and of the limit on pending requests. Functions that
 * return a Call pair the request with a decoder for its answer; those that return a bare Request
 * supply none. Answers come in two forms: troisdemandes() reads XML, while quitter2duo() and
 * conversationduo() read JSON.
 */
#include "duo.h"

#include "app/xmlresult.h"

using namespace Qt::StringLiterals;

namespace ops {

Call<PendingDuoRequests> troisdemandes()
{
    return { reading(u"troisdemandes"_s), [](const QByteArray &body) {
                const XmlResult xml = XmlResult::parse(body);
                PendingDuoRequests answer;
                // The elements are numbered from 1 and the array from 0: n = 0 reads reponse1, n =
                // 2 reads reponse3. A missing element leaves its own slot empty and does not shift
                // the others, so with reponse2 alone only reponses[1] is filled.
                for (int n = 0; n < 3; ++n)
                    if (const auto *element = xml.find(u"reponse"_s + QString::number(n + 1)))
                        answer.reponses[n] = XmlResult::toRecord(*element);
                return answer;
            } };
}

Request abandonduo(const QString &destinataire, const QString &indicedestinataire)
{
    return writing(u"abandonduo"_s,
        { { u"destinataire"_s, destinataire }, { u"indicedestinataire"_s, indicedestinataire } });
}

Request demandeduoliveAbandon(const QString &pseudo, const QString &abandon)
{
    // Shares its operation name with the lobby's demandeduolive(); the second string and the
    // abandon field set it apart.
    return writing({ u"demandeduolive"_s, u"plusdetroisdemandesduo/demandeduolive"_s },
        { { u"pseudo"_s, pseudo }, { u"abandon"_s, abandon } });
}

Call<PartnerLeft> quitter2duo(const QString &partenaire)
{
    return { reading(u"quitter2duo"_s, { { u"partenaire"_s, partenaire } }),
        [](const QByteArray &body) {
            // The value matters as much as the field: 1 here means the duo is over, whereas
            // duoaccepte() in the lobby looks for 2 under the same name.
            return PartnerLeft { results::looseEquals(
                results::jsonObject(body).value(u"duoaccepte"_s), 1) };
        } };
}

Call<DuoConversation> conversationduo(const QString &partenaire)
{
    return { reading(u"conversationduo"_s, { { u"partenaire"_s, partenaire } }),
        [](const QByteArray &body) {
            DuoConversation answer;
            // An element that is not an object still adds an entry, so the list keeps the array's
            // length and order.
            for (const QJsonValue element : results::jsonArray(body))
                answer.messages.append(results::text(element.toObject().value(u"message"_s)));
            return answer;
        } };
}

Request deconnexionduo(const QString &partenaire)
{
    return reading(u"deconnexionduo"_s, { { u"partenaire"_s, partenaire } });
}

Request envoimessageduo(const QString &partenaire, const QString &message)
{
    return writing(
        u"envoimessageduo"_s, { { u"partenaire"_s, partenaire }, { u"message"_s, message } });
}

Request quitterduo(const QString &partenaire)
{
    return writing(u"quitterduo"_s, { { u"partenaire"_s, partenaire } });
}

} // namespace ops
