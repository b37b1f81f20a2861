/*
 * Builds the chat room's requests and decodes their answers. Presence comes back as XML, while the
 * board, the viewing slots and the watchers come back as JSON. Entering, leaving, posting and
 * announcing the camera are plain requests without a decoder; the others are Calls whose decoder
 * works from the body alone and keeps no state between polls.
 */
#include "room.h"

#include "app/xmlresult.h"

using namespace Qt::StringLiterals;

namespace ops {

QString infocam(Slot slot)
{
    // The choice has two branches, so a third Slot value would silently be sent as "cam2" until it
    // is given a name here.
    return slot == Slot::One ? u"cam1"_s : u"cam2"_s;
}

QString cam(bool published)
{
    // Written as a number, so that it is not taken for a screen's own codes.
    return QString::number(published ? 1 : 0);
}

Request insertionpseudodanschatroom()
{
    return writing(u"insertionpseudodanschatroom"_s);
}

Request camoupascam(bool published)
{
    return writing(u"camoupascam"_s, { { u"cam"_s, cam(published) } });
}

Call<RoomPresence> recuperationpseudo()
{
    return { reading(u"recuperationpseudo"_s), [](const QByteArray &body) {
                RoomPresence answer;
                const XmlResult xml = XmlResult::parse(body);
                for (const XmlResult::Element *element : xml.findAll(u"reponse"_s))
                    answer.reponses.append(XmlResult::toRecord(*element));
                return answer;
            } };
}

Call<RoomBoard> recuperationmessages()
{
    return { reading(u"recuperationmessages"_s), [](const QByteArray &body) {
                RoomBoard answer;
                // Lines keep the order of the array. An entry that is not an object still adds a
                // line, read from an empty object.
                for (const QJsonValue entry : results::jsonArray(body)) {
                    const QJsonObject line = entry.toObject();
                    answer.lines.append({ results::text(line.value(u"pseudo"_s)),
                        results::text(line.value(u"message"_s)) });
                }
                return answer;
            } };
}

Request jenvoimonmessage(const QString &message)
{
    return writing(u"jenvoimonmessage"_s, { { u"message"_s, message } });
}

Call<WebcamAnswer> ilaunecamoupas(Slot slot, const QString &pseudo)
{
    // Built with writing() although its answer is decoded: asking also names the slot in which the
    // member is to be watched.
    return { writing(
                 u"ilaunecamoupas"_s, { { u"infocam"_s, infocam(slot) }, { u"pseudo"_s, pseudo } }),
        [](const QByteArray &body) {
            return WebcamAnswer { results::looseEquals(
                results::jsonObject(body).value(u"ligne"_s), 1) };
        } };
}

Call<Watchers> quelpseudomematte()
{
    return { reading(u"quelpseudomematte"_s), [](const QByteArray &body) {
                Watchers answer;
                // Separates an unusable answer from an empty one: without an array pseudos stays
                // unset, while [] sets it to an empty list. Using jsonArray here, as the board
                // does, would lose that difference.
                if (const auto entries = results::jsonArrayIfAny(body)) {
                    QStringList pseudos;
                    for (const QJsonValue entry : *entries)
                        pseudos.append(results::text(entry.toObject().value(u"pseudo"_s)));
                    answer.pseudos = pseudos;
                }
                return answer;
            } };
}

Request effacerpseudoduchatroom()
{
    return writing(u"effacerpseudoduchatroom"_s);
}

} // namespace ops
