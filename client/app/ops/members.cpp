/*
 * Builds the requests about members and pairs most of them with a decoder that turns the answer's
 * body into a typed result. Nothing is sent here: a Call only carries the request and the function
 * to run on its body later, so the decoders capture nothing and depend on the body alone. The
 * member list arrives as XML, the other decoded answers as JSON. The helpers at the top hold the
 * readings that several decoders share, above all the `message` word that tells how the last mail
 * stands.
 */
#include "members.h"

#include "app/xmlresult.h"

using namespace Qt::StringLiterals;

namespace ops {

namespace {

// Looks only at the direct children of the page element that find() returns, and the first
// nbrepage among them decides. Surrounding blanks are trimmed before the conversion, so " 12 "
// gives 12, while "abc" gives 0 because toUInt() yields 0 on failure.
unsigned pageCount(const XmlResult &xml)
{
    if (const XmlResult::Element *page = xml.find(u"page"_s))
        for (const XmlResult::Element &child : page->children)
            if (child.name == "nbrepage"_L1)
                return child.text.trimmed().toUInt();
    return 0;
}

// Keeps a missing key apart from a key that is present: only the former gives nullopt. A key
// holding JSON null is not undefined, so it still gives an engaged optional with whatever
// results::text makes of it.
std::optional<QString> field(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return std::nullopt;
    return results::text(value);
}

QString lastMailMessage(const QByteArray &body)
{
    return results::text(results::jsonObject(body).value(u"message"_s));
}

LastMail lastMail(const QByteArray &body)
{
    // The comparison is exact and case-sensitive: any word other than "un" counts as not unread.
    return { lastMailMessage(body) == "un"_L1 };
}

} // namespace

Call<MembersPage> inscrits(unsigned page, const MemberFilters &f)
{
    // Every filter is sent even when its code is empty, and enfants goes out as "0" when unset, so
    // the request has the same nine fields whatever was chosen.
    return { reading(u"inscrits"_s,
                 { { u"page"_s, QString::number(page) }, { u"cheveuxx"_s, f.cheveuxx },
                     { u"yeuxx"_s, f.yeuxx }, { u"ages"_s, f.ages }, { u"fumeurs"_s, f.fumeurs },
                     { u"matrimoniales"_s, f.matrimoniales }, { u"religions"_s, f.religions },
                     { u"enfants"_s, QString::number(f.enfants) },
                     { u"lesregions"_s, f.lesregions } }),
        [](const QByteArray &body) {
            const XmlResult xml = XmlResult::parse(body);
            MembersPage answer { pageCount(xml), {} };
            for (const XmlResult::Element *profil : xml.findAll(u"profil"_s))
                answer.profils.append(XmlResult::toRecord(*profil));
            return answer;
        } };
}

Call<Regions> regionale()
{
    return { reading(u"regionale"_s), [](const QByteArray &body) {
                Regions answer;
                // Each array entry gives one region. An entry that is not an object becomes an
                // empty object through toObject(), so it still adds a row rather than being
                // dropped.
                for (const QJsonValue entry : results::jsonArray(body)) {
                    const QJsonObject region = entry.toObject();
                    answer.regions.append({ results::text(region.value(u"nom_region"_s)),
                        results::text(region.value(u"code_region"_s)) });
                }
                return answer;
            } };
}

Call<LastMail> nbremessagesInscrits(const QString &destinataire)
{
    // Shares its first name with the search's variant below; the second string and the parameter
    // name tell the two apart. Both answers go through the same lastMail decoder.
    return { reading({ u"nbremessages"_s, u"lesinscrits/nbremessages"_s },
                 { { u"destinataire"_s, destinataire } }),
        lastMail };
}

Call<LastMail> nbremessagesRecherche(const QString &indicepseudo)
{
    return { reading({ u"nbremessages"_s, u"recherche/nbremessages"_s },
                 { { u"indicepseudo"_s, indicepseudo } }),
        lastMail };
}

Call<FoundMembers> recuppseudo(const QString &pseudo)
{
    return { reading(u"recuppseudo"_s, { { u"pseudo"_s, pseudo } }), [](const QByteArray &body) {
                FoundMembers answer;
                for (const QJsonValue entry : results::jsonArray(body)) {
                    const QJsonObject m = entry.toObject();
                    answer.members.append({ results::text(m.value(u"genre"_s)),
                        results::text(m.value(u"photoa"_s)), results::text(m.value(u"pseudo"_s)),
                        results::text(m.value(u"indice"_s)) });
                }
                return answer;
            } };
}

Call<MemberProfile> recupprofilMembre(const QString &pseudo)
{
    return { reading(
                 { u"recupprofil"_s, u"voirprofil/recupprofil"_s }, { { u"pseudo"_s, pseudo } }),
        [](const QByteArray &body) {
            const QJsonObject o = results::jsonObject(body);
            // Captures o by reference, which holds because f is used only before this decoder
            // returns. The values below fill MemberProfile by position, not by name: "interets"
            // lands in loisir and "enfantss" in enfants. Nearly all the fields have the same type,
            // so two swapped lines would still compile and show the wrong value; keep the order in
            // step with the struct.
            auto f = [&o](const char *key) { return field(o, QString::fromLatin1(key)); };
            // The answer's keys, renamed after the labels that show them.
            return MemberProfile { { f("photoa"), f("photob"), f("photoc"), f("photod") },
                f("pays"), f("region"), f("ville"), f("sex"), f("age"), f("origines"),
                f("religions"), f("cheveuxx"), f("yeuxx"), f("tailles"), f("poidss"), f("fumeurs"),
                f("sportifs"), f("interets"), f("matrimoniales"), f("enfantss"), f("professions"),
                f("descriptions"), results::greaterThanZero(o.value(u"bloque"_s)) };
        } };
}

Call<CrushAnswer> requetecoupdecoeur(const QString &pseudo)
{
    return { writing(u"requetecoupdecoeur"_s, { { u"pseudo"_s, pseudo } }),
        [](const QByteArray &body) {
            const QJsonObject o = results::jsonObject(body);
            // Kept as a raw value because two facts come from it: its presence says that the
            // server answered, its number whether a crush went before. A `ligne` of 0 is thus an
            // answer, unlike a missing one.
            const QJsonValue ligne = o.value(u"ligne"_s);
            return CrushAnswer { !ligne.isUndefined(), results::greaterThanZero(ligne),
                results::greaterThanZero(o.value(u"bloque"_s)) };
        } };
}

Call<Interests> coupdefoudre()
{
    return { reading(u"coupdefoudre"_s), [](const QByteArray &body) {
                Interests answer;
                for (const QJsonValue entry : results::jsonArray(body)) {
                    const QJsonObject e = entry.toObject();
                    // Fills Interest by position as well. All six fields are strings, so the
                    // compiler would not notice a changed order.
                    auto t = [&e](const char *key) {
                        return results::text(e.value(QString::fromLatin1(key)));
                    };
                    answer.entries.append({ t("genrevisiteur"), t("pseudovisiteur"), t("datejour"),
                        t("heurejour"), t("image"), t("indicevisiteur") });
                }
                return answer;
            } };
}

Call<MayWrite> infomessageVisiteur(const QString &datapseudo, const QString &dataindice)
{
    // Reads the same `message` word as lastMail but tests it for "zero", so this is not simply the
    // opposite of unread: a word that is neither "un" nor "zero" gives false in both.
    return { reading({ u"infomessage"_s, u"coupdecoeur/infomessage"_s },
                 { { u"datapseudo"_s, datapseudo }, { u"dataindice"_s, dataindice } }),
        [](const QByteArray &body) { return MayWrite { lastMailMessage(body) == "zero"_L1 }; } };
}

Request supprimepseudo(const QString &pseudo)
{
    return writing(u"supprimepseudo"_s, { { u"pseudo"_s, pseudo } });
}

} // namespace ops
