/*
 * Builds the settings that simulated members act by: a fixed demo table, a pattern for load runs,
 * and tables read from JSON. All three start from member(), which supplies the French phrases. For
 * JSON, fields() maps each key to a member pointer, readField lets the pointer's type choose the
 * check, and readBehaviour applies a whole object. fromJson does this first for the defaults and
 * then for each member on top of a copy of them.
 */
#include "behaviour.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

// {partenaire} is left in the texts as it stands; nothing here replaces it. The designated
// initialisers have to follow the order in which Phrases declares its fields.
Phrases frenchPhrases()
{
    return {
        .answers = { u"Coucou {partenaire} ! Oui je suis là, et toi ça va ?"_s,
            u"Merci pour ton message {partenaire} :)"_s,
            u"Salut ! Je suis sur le site ce soir, tu veux qu'on discute ?"_s,
            u"Haha, tu m'as fait sourire. Tu viens d'où ?"_s,
            u"Bonsoir {partenaire}, contente de te lire !"_s },
        .openers = { u"Bonsoir {partenaire}, tu passes une bonne soirée ?"_s,
            u"Coucou, ton profil m'a plu !"_s },
        .duoLines
        = { u"Coucou {partenaire} ! Tu me vois bien ?"_s, u"Je t'entends bien, et toi ?"_s,
            u"Sympa ce duo :)"_s, u"Il faut que j'y aille bientôt, à plus tard !"_s },
        .board = { u"Bonsoir tout le monde !"_s, u"Quelqu'un veut discuter ?"_s,
            u"Il fait beau chez vous ce soir ?"_s, u"Je vous vois sur ma webcam, coucou !"_s },
        .greetings = { u"Bienvenue {partenaire} !"_s, u"Salut {partenaire}, je te regarde :)"_s },
        .mail = { u"Merci pour ton message, {partenaire}. On se parle en direct ?"_s,
            u"Bonjour {partenaire}, ton mail m'a fait plaisir !"_s },
    };
}

// Fields not set here keep the initial values that Behaviour itself gives them.
Behaviour member(const QString &pseudo, bool room, QColor mark, int toneHz)
{
    Behaviour b;
    b.pseudo = pseudo;
    b.room = room;
    b.mark = mark;
    b.toneHz = toneHz;
    b.phrases = frenchPhrases();
    return b;
}

// One field of the JSON table: where it goes in a Behaviour.
using Field = std::variant<bool Behaviour::*, int Behaviour::*, double Behaviour::*,
    Span Behaviour::*, QColor Behaviour::*, QStringList Phrases::*>;

// Built once, at the first call. A setting can be read from JSON only if it has a row here, and
// the type of its pointer decides which values are accepted. `pseudo` has no row because fromJson
// reads it itself.
const QList<std::pair<QString, Field>> &fields()
{
    static const QList<std::pair<QString, Field>> table {
        { u"room"_s, &Behaviour::room },
        { u"mark"_s, &Behaviour::mark },
        { u"toneHz"_s, &Behaviour::toneHz },
        { u"lobbyRefreshMs"_s, &Behaviour::lobbyRefreshMs },
        { u"answerChance"_s, &Behaviour::answerChance },
        { u"answerDelay"_s, &Behaviour::answerDelay },
        { u"writeEvery"_s, &Behaviour::writeEvery },
        { u"acceptChance"_s, &Behaviour::acceptChance },
        { u"acceptDelay"_s, &Behaviour::acceptDelay },
        { u"askEvery"_s, &Behaviour::askEvery },
        { u"askWaitMs"_s, &Behaviour::askWaitMs },
        { u"lineDelay"_s, &Behaviour::lineDelay },
        { u"lines"_s, &Behaviour::lines },
        { u"duoStay"_s, &Behaviour::duoStay },
        { u"boardEvery"_s, &Behaviour::boardEvery },
        { u"greetChance"_s, &Behaviour::greetChance },
        { u"watchDelay"_s, &Behaviour::watchDelay },
        { u"mailPollMs"_s, &Behaviour::mailPollMs },
        { u"mailAnswerChance"_s, &Behaviour::mailAnswerChance },
        { u"mailAnswerDelay"_s, &Behaviour::mailAnswerDelay },
        { u"mailEvery"_s, &Behaviour::mailEvery },
        { u"visitChance"_s, &Behaviour::visitChance },
        { u"crushBackChance"_s, &Behaviour::crushBackChance },
        { u"interestPollMs"_s, &Behaviour::interestPollMs },
        { u"answers"_s, &Phrases::answers },
        { u"openers"_s, &Phrases::openers },
        { u"duoLines"_s, &Phrases::duoLines },
        { u"board"_s, &Phrases::board },
        { u"greetings"_s, &Phrases::greetings },
        { u"mail"_s, &Phrases::mail },
    };
    return table;
}

// Returns false and leaves `b` untouched when the value does not fit: each assignment stands
// behind the checks in an && chain.
bool readField(const QJsonValue &value, const Field &field, Behaviour &b)
{
    struct Reader {
        const QJsonValue &value;
        Behaviour &b;
        bool operator()(bool Behaviour::*f) const
        {
            // The `, true` matters: assigning false yields false, and without it a valid "room":
            // false would be reported as a bad field. The same holds for a zero in the number
            // readers.
            return value.isBool() && ((b.*f = value.toBool()), true);
        }
        bool operator()(int Behaviour::*f) const
        {
            // toInt gives the fallback -1 for a fraction or a number out of range, so 2.5 is
            // refused like -3, while 0 is accepted.
            return value.isDouble() && value.toInt(-1) >= 0 && ((b.*f = value.toInt()), true);
        }
        bool operator()(double Behaviour::*f) const
        {
            const double v = value.toDouble(-1);
            // Both ends count as valid: 0 and 1 are accepted, 1.5 is refused. The fallback -1 lies
            // outside the range.
            return value.isDouble() && v >= 0 && v <= 1 && ((b.*f = v), true);
        }
        bool operator()(Span Behaviour::*f) const
        {
            const QJsonArray a = value.toArray();
            // Reading past the end of a JSON array gives an undefined value, hence -1, so a short
            // array is refused without a separate test first. [2000, 6000] and [5, 5] pass; [6000,
            // 2000] does not.
            const int lo = a.at(0).toInt(-1), hi = a.at(1).toInt(-1);
            return a.size() == 2 && lo >= 0 && hi >= lo && ((b.*f = Span { lo, hi }), true);
        }
        bool operator()(QColor Behaviour::*f) const
        {
            // Takes what QColor understands, such as a colour name or #RRGGBB; a value that is no
            // string becomes the empty text and so an invalid colour.
            const QColor c(value.toString());
            return c.isValid() && ((b.*f = c), true);
        }
        bool operator()(QStringList Phrases::*f) const
        {
            QStringList texts;
            for (const QJsonValue v : value.toArray())
                texts << v.toString();
            // An entry that is no string turns into an empty text, so this one test refuses both.
            // An accepted list replaces the earlier phrases and is not added to them.
            return value.isArray() && !texts.isEmpty() && !texts.contains(QString())
                && ((b.phrases.*f = texts), true);
        }
    };
    return std::visit(Reader { value, b }, field);
}

} // namespace

// Stops at the first key that is unknown or has an unfit value and names it in `error`, which must
// not be null. Fields read before that stay changed, so after a failure the behaviour should be
// discarded. An empty object succeeds and changes nothing.
bool readBehaviour(const QJsonObject &object, Behaviour &behaviour, QString *error)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == u"pseudo"_s)
            continue;
        const auto found = std::find_if(fields().begin(), fields().end(),
            [&](const auto &entry) { return entry.first == it.key(); });
        // The test for end() has to come first, as `found` may only be dereferenced when a row
        // matched.
        if (found == fields().end() || !readField(it.value(), found->second, behaviour)) {
            *error = u"bad field %1"_s.arg(it.key());
            return false;
        }
    }
    return true;
}

CrowdTable CrowdTable::demo()
{
    // The four demo members that the server keeps connected; Manon and Theo are left for the
    // person trying the service. Camille and Hugo sit in the chat room, as the demo data has it.
    CrowdTable table;
    table.seed = 2026;
    table.members = { member(u"Lucie"_s, false, QColor(0xe0, 0x7a, 0x5f), 440),
        member(u"Paul"_s, false, QColor(0x3d, 0x85, 0xc6), 550),
        member(u"Camille"_s, true, QColor(0x81, 0xb2, 0x9a), 660),
        member(u"Hugo"_s, true, QColor(0xf2, 0xcc, 0x8f), 330) };
    // These positions follow the order of the list above: 1 is Paul, 3 is Hugo. Inserting or
    // reordering members means adjusting them.
    table.members[1].acceptChance = 0.6; // Paul refuses more often, so refusals show too
    table.members[3].acceptChance = 0.3;
    // Camille watches whoever comes into the room, Hugo only after a while: the count moves.
    table.members[3].watchDelay = { 40000, 90000 };
    return table;
}

// Gives a single pattern and not a table: the pseudo is empty and the mark is an invalid colour,
// both left to be filled in for each member.
Behaviour CrowdTable::load()
{
    Behaviour b = member({}, false, QColor(), 440);
    // Everyone plays with everyone: answers are not certain, or exchanges would never end.
    b.answerChance = 0.5;
    b.mailAnswerChance = 0.5;
    b.writeEvery = { 60000, 180000 };
    b.mailEvery = { 120000, 300000 };
    b.askEvery = { 120000, 300000 };
    b.lobbyRefreshMs = 120000;
    b.duoStay = { 20000, 40000 };
    b.lineDelay = { 2000, 6000 };
    b.mailPollMs = 5000;
    b.interestPollMs = 30000;
    b.crushBackChance = 0.2;
    b.visitChance = 0.3;
    // A room of fifty where each greets every newcomer would be nothing but greetings.
    b.greetChance = 0;
    return b;
}

// Yields a table only when every part of the input is accepted; one bad field or nameless member
// rejects it all, with the reason in `error`.
std::optional<CrowdTable> CrowdTable::fromJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(json, &parseError).object();
    // A document whose top level is an array gives an empty object here, so it is refused by the
    // same test as {}.
    if (parseError.error != QJsonParseError::NoError || root.isEmpty()) {
        *error = u"not a JSON object"_s;
        return std::nullopt;
    }
    CrowdTable table;
    // A missing or non-integer seed becomes 1. The cast keeps the low 32 bits, so 4294967297 also
    // ends up as 1.
    table.seed = quint32(root.value(u"seed"_s).toInteger(1));
    Behaviour defaults = member({}, false, QColor(), 440);
    if (!readBehaviour(root.value(u"defaults"_s).toObject(), defaults, error))
        return std::nullopt;
    for (const QJsonValue entry : root.value(u"members"_s).toArray()) {
        // A fresh copy for each entry, so one member's own values never reach the next: with a
        // default answerChance of 0.5, a member that sets 0.2 changes it for itself alone.
        Behaviour b = defaults;
        b.pseudo = entry.toObject().value(u"pseudo"_s).toString();
        // An entry that is not an object reads as an empty one and is caught here too.
        if (b.pseudo.isEmpty()) {
            *error = u"a member without a pseudo"_s;
            return std::nullopt;
        }
        if (!readBehaviour(entry.toObject(), b, error))
            return std::nullopt;
        table.members.append(b);
    }
    // Also reached when "members" is absent or not an array, since the loop then has nothing to go
    // through.
    if (table.members.isEmpty()) {
        *error = u"no members"_s;
        return std::nullopt;
    }
    return table;
}
