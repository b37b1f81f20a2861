/*
 * Turns a message row into its captions and into what its two buttons do. setRow() classifies the
 * row and keeps it with its texts; press() finds the action by the caption shown, sends its
 * request if it has one, and returns the event for the caller. Blocking and reporting go through
 * the safety helpers instead, using the author of the same stored row.
 */
#include "listemessage.h"

#include "Events/customevent.h"
#include "app/ops/live.h"
#include "app/ops/wire.h"
#include "app/pendingwrites.h"
#include "app/safetyactions.h"

using namespace Qt::StringLiterals;

listemessage::Texts listemessage::textsOf(Kind kind, const QString &auteur, const QString &message)
{
    switch (kind) {
    case Kind::DuoRequest:
        return { u"Demande de duo de"_s + auteur, u"Refuser"_s, u"Accepter"_s };
    case Kind::IgnoredNotice:
        return { auteur + u" a ignoré votre message"_s, u"Supprimer"_s, u"Supprimer"_s };
    case Kind::RefusalNotice:
        return { message, u"Effacer"_s, u"Effacer"_s }; // the notice reads as it came
    case Kind::TextMessage:
        break;
    }
    return { u"message de "_s + auteur, u"Ignorer"_s, u"Lire"_s };
}

// The captions double as keys: they must match those of textsOf() letter for letter, or press()
// finds nothing and returns an empty map. The side counts too: "Supprimer" sends the same request
// from either button, but only the primary one hands the row's data on.
std::optional<listemessage::Action> listemessage::actionFor(bool primary, const QString &label)
{
    struct Entry {
        bool primary;
        QString label;
        Action action;
    };
    // "Lire" has no request, so it only produces an event. The duo answers identify their target
    // by author, the other requests by the row's indice.
    static const QList<Entry> table {
        { true, u"Lire"_s, { nullptr, {}, CustomEvent::CLICK_LIREMESMESSDIRECT, true } },
        { true, u"Supprimer"_s,
            { ops::supprmess, wire::indice, CustomEvent::CLICK_SUPPRIMERMESS, true } },
        { true, u"Accepter"_s,
            { ops::acceptationduo, wire::auteur, CustomEvent::CLICK_ACCEPTDUO, true } },
        { true, u"Effacer"_s,
            { ops::effaceduo, wire::indice, CustomEvent::CLICK_EFFACEDUO, false } },
        { false, u"Ignorer"_s,
            { ops::ignorermess, wire::indice, CustomEvent::CLICK_IGNOREMESSDIRECT, false } },
        { false, u"Supprimer"_s,
            { ops::supprmess, wire::indice, CustomEvent::CLICK_SUPPRIMERMESS, false } },
        { false, u"Refuser"_s,
            { ops::refusduo, wire::auteur, CustomEvent::CLICK_REFUSDUO, false } },
        { false, u"Effacer"_s,
            { ops::effaceduo, wire::indice, CustomEvent::CLICK_EFFACEDUO, false } },
    };
    for (const Entry &entry : table)
        if (entry.primary == primary && entry.label == label)
            return entry.action;
    return std::nullopt;
}

void listemessage::setRow(const QVariantMap &row)
{
    // A first row that is empty equals the initial m_row; the test on the texts still lets it
    // through, so the captions get filled.
    if (row == m_row && !m_texts.primary.isEmpty())
        return;
    m_row = row;
    const QString auteur = row.value(wire::auteur).toString();
    const QString message = row.value(wire::message).toString();
    m_kind = ops::liveMessageKind(auteur, message);
    m_texts = textsOf(m_kind, auteur, message);
    Q_EMIT rowChanged();
}

QString listemessage::photo() const
{
    return m_row.value(wire::photo).toString();
}

QVariantMap listemessage::press(bool primary)
{
    // Before the first setRow() both captions are empty and match no entry, so nothing is sent.
    const auto action = actionFor(primary, primary ? m_texts.primary : m_texts.secondary);
    if (!action)
        return {};
    // The row's operation must reach the server although the list screen is replaced at once:
    // it is not tied to the screen, and the next list waits for it.
    if (action->request)
        PendingWrites::instance().send(
            action->request(m_row.value(action->identifiedBy).toString()));
    return { { u"type"_s, action->eventType },
        { u"data"_s, action->rowAsData ? m_row : QVariantMap {} } };
}

QString listemessage::auteur() const
{
    return m_row.value(wire::auteur).toString();
}

QStringList listemessage::motifs() const
{
    return safety::reasons();
}

namespace {
// Like the row's own operations, a safety request is not tied to the list screen.
void sendUntied(const Request &request)
{
    PendingWrites::instance().send(request);
}
} // namespace

// Does nothing for a row without an author. The event goes out by signal, as the callback has no
// caller to return it to, and only after the request has been handed to PendingWrites.
void listemessage::bloquer()
{
    if (auteur().isEmpty())
        return;
    safety::confirmBlock(this, auteur(), [this](const Request &request) {
        sendUntied(request);
        Q_EMIT handUp({ { u"type"_s, CustomEvent::CLICK_BLOQUER }, { u"data"_s, QVariantMap {} } });
    });
}

// Unlike bloquer(), emits no event here, so the holder of the list is not told.
void listemessage::signaler(int motif, const QString &texte)
{
    if (!auteur().isEmpty())
        safety::report(this, auteur(), motif, texte);
}
