#include "duo.h"

#include "app/xmlresult.h"

using namespace Qt::StringLiterals;

namespace ops {

Call<PendingDuoRequests> troisdemandes()
{
    return { reading(u"troisdemandes"_s), [](const QByteArray &body) {
                const XmlResult xml = XmlResult::parse(body);
                PendingDuoRequests answer;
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
    return writing({ u"demandeduolive"_s, u"plusdetroisdemandesduo/demandeduolive"_s },
        { { u"pseudo"_s, pseudo }, { u"abandon"_s, abandon } });
}

} // namespace ops
