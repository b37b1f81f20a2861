/*
 * Builds the requests of the live lobby and its messages, and turns their answers into plain
 * structs. The lobby and the message list arrive as repeated XML elements, which rowsNamed()
 * copies into records; the smaller answers are JSON objects whose fields are tested one by one. A
 * row from messages() does not carry its kind as such: liveMessageKind() tells it from the author
 * and the text. Answering or removing a message is a separate write that brings no decoder.
 */
#include "live.h"

#include "app/xmlresult.h"

using namespace Qt::StringLiterals;

namespace ops {

namespace {

QList<Record> rowsNamed(const XmlResult &xml, const QString &name)
{
    // The rows are built as records of their own, since the parsed document is gone once the
    // decoder returns.
    QList<Record> rows;
    for (const XmlResult::Element *row : xml.findAll(name))
        rows.append(XmlResult::toRecord(*row));
    return rows;
}

// The first nbreconnectes child of reponseconnectes decides: " 12 " gives 12, while "abc" or a
// number too large for an int gives 0. A caller cannot tell these from an empty lobby.
int lobbyCount(const XmlResult &xml)
{
    const XmlResult::Element *reponse = xml.find(u"reponseconnectes"_s);
    if (reponse)
        for (const XmlResult::Element &child : reponse->children)
            if (child.name == "nbreconnectes"_L1)
                return child.text.trimmed().toInt();
    return 0;
}

} // namespace

Call<Lobby> dialoguedirect()
{
    return { reading(u"dialoguedirect"_s), [](const QByteArray &body) {
                // Parsed once for both the count and the rows. The count is the server's own
                // figure, not the number of rows, and nothing here makes the two agree.
                const XmlResult xml = XmlResult::parse(body);
                return Lobby { lobbyCount(xml), rowsNamed(xml, u"connecte"_s) };
            } };
}

Call<DuoWatch> duoaccepte()
{
    return { reading(u"duoaccepte"_s), [](const QByteArray &body) {
                const QJsonObject result = results::jsonObject(body);
                // The record is filled whether or not the duo is accepted, so look at accepted
                // before using it.
                return DuoWatch { results::looseEquals(result.value(u"duoaccepte"_s), 2),
                    results::toRecord(result) };
            } };
}

Call<LiveMessageCount> nbremessagesLobby()
{
    return { reading({ u"nbremessages"_s, u"login/nbremessages"_s }), [](const QByteArray &body) {
                // Kept as text and not converted, which lets a missing count stay distinct from
                // "0".
                return LiveMessageCount { results::text(
                    results::jsonObject(body).value(u"nombremessage"_s)) };
            } };
}

Call<ContactCheck> lecontacterlive(const QString &pseudo)
{
    return { reading(u"lecontacterlive"_s, { { u"pseudo"_s, pseudo } }),
        [](const QByteArray &body) {
            const QJsonObject result = results::jsonObject(body);
            const QJsonValue dejaduo = result.value(u"dejaduo"_s);
            // One field, dejaduo, feeds two separate tests. A value that passes neither leaves
            // both flags false, so mayAsk must not be replaced by the negation of alreadyAsked.
            return ContactCheck { results::looseEquals(result.value(u"lu"_s), 1),
                results::greaterThanZero(dejaduo), results::looseEquals(dejaduo, 0) };
        } };
}

Call<DuoRequestAnswer> demandeduolive(const QString &pseudo)
{
    return { writing(u"demandeduolive"_s, { { u"pseudo"_s, pseudo } }), [](const QByteArray &body) {
                const QJsonObject result = results::jsonObject(body);
                // The limit is reached from the third request on: nbreduo 2 leaves the flag false,
                // 3 sets it. The three flags are independent and several can be true at once, so
                // the order in which a screen tests them matters.
                return DuoRequestAnswer { results::greaterThanZero(result.value(u"dejaduo"_s)),
                    results::greaterThan(result.value(u"nbreduo"_s), 2),
                    results::greaterThanZero(result.value(u"duoencours"_s)) };
            } };
}

Request areacontacter(const QString &pseudo, const QString &message)
{
    return writing(u"areacontacter"_s, { { u"pseudo"_s, pseudo }, { u"message"_s, message } });
}

LiveMessageKind liveMessageKind(const QString &auteur, const QString &message)
{
    // The whole text must match, author's name, case and unaccented spelling included. For the
    // author "abc", "abc vous a demande en duo" is a DuoRequest, while "Abc vous a demande en duo"
    // falls through to TextMessage. Changing a word here would turn such notices into ordinary
    // messages.
    if (message == auteur + u" vous a demande en duo"_s)
        return LiveMessageKind::DuoRequest;
    // Unlike the other two sentences, this one does not start with the author's name.
    if (message == u"a ignore votre message"_s)
        return LiveMessageKind::IgnoredNotice;
    if (message == auteur + u" a refuse votre demande de duo"_s)
        return LiveMessageKind::RefusalNotice;
    return LiveMessageKind::TextMessage;
}

Call<LiveMessages> messages()
{
    return { reading(u"messages"_s), [](const QByteArray &body) {
                return LiveMessages { rowsNamed(XmlResult::parse(body), u"messagedirect"_s) };
            } };
}

Request ignorermess(const QString &indice)
{
    // ignorermess(), supprmess(), effaceduo() and ignorer() all send indice alone, so the
    // operation name is the only thing that tells them apart.
    return writing(u"ignorermess"_s, { { u"indice"_s, indice } });
}

Request supprmess(const QString &indice)
{
    return writing(u"supprmess"_s, { { u"indice"_s, indice } });
}

Request acceptationduo(const QString &auteur)
{
    // Accepting and refusing name the author of the request, not the row's indice.
    return writing(u"acceptationduo"_s, { { u"auteur"_s, auteur } });
}

Request refusduo(const QString &auteur)
{
    return writing(u"refusduo"_s, { { u"auteur"_s, auteur } });
}

Request effaceduo(const QString &indice)
{
    return writing(u"effaceduo"_s, { { u"indice"_s, indice } });
}

Request ignorer(const QString &indice)
{
    return writing(u"ignorer"_s, { { u"indice"_s, indice } });
}

Request arearepondrelive(const QString &auteur, const QString &textearea,
    const QString &messageprecedent, const QString &indice)
{
    // All four arguments are strings, so two swapped in a call would still compile; each goes out
    // under its own name.
    return writing(u"arearepondrelive"_s,
        { { u"auteur"_s, auteur }, { u"textearea"_s, textearea },
            { u"messageprecedent"_s, messageprecedent }, { u"indice"_s, indice } });
}

} // namespace ops
