#include "listemessage.h"

#include "Events/customevent.h"
#include "app/environment.h"

using namespace Qt::StringLiterals;

namespace {

// The row's operation must reach the server although the list screen is replaced at once, so
// it is not tied to the screen: the reply goes when it ends.
void sendDetached(const Operation &operation, const Params &params)
{
    Reply *reply = Environment::instance().transport().send({ operation, params });
    QObject::connect(reply, &Reply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &Reply::failed, reply, &QObject::deleteLater);
}

} // namespace

listemessage::Kind listemessage::kindOf(const QString &auteur, const QString &message)
{
    if (message == auteur + u" vous a demande en duo"_s)
        return DuoRequest;
    if (message == u"a ignore votre message"_s)
        return IgnoredNotice;
    if (message == auteur + u" a refuse votre demande de duo"_s)
        return RefusalNotice;
    return TextMessage;
}

listemessage::Texts listemessage::textsOf(Kind kind, const QString &auteur)
{
    switch (kind) {
    case DuoRequest:
        return { u"Demande de duo de"_s + auteur, u"Refuser"_s, u"Accepter"_s };
    case IgnoredNotice:
        return { auteur + u" a ignoré votre message"_s, u"Supprimer"_s, u"Supprimer"_s };
    case RefusalNotice:
        return { auteur + u" a refuse votre demande de duo"_s, u"Effacer"_s, u"Effacer"_s };
    case TextMessage:
        break;
    }
    return { u"message de "_s + auteur, u"Ignorer"_s, u"Lire"_s };
}

std::optional<listemessage::Action> listemessage::actionFor(bool primary, const QString &label)
{
    struct Entry {
        bool primary;
        QString label;
        Action action;
    };
    static const QList<Entry> table {
        { true, u"Lire"_s, { {}, {}, CustomEvent::CLICK_LIREMESMESSDIRECT, true } },
        { true, u"Supprimer"_s,
            { u"supprmess"_s, u"indice"_s, CustomEvent::CLICK_SUPPRIMERMESS, true } },
        { true, u"Accepter"_s,
            { u"acceptationduo"_s, u"auteur"_s, CustomEvent::CLICK_ACCEPTDUO, true } },
        { true, u"Effacer"_s,
            { u"effaceduo"_s, u"indice"_s, CustomEvent::CLICK_EFFACEDUO, false } },
        { false, u"Ignorer"_s,
            { u"ignorermess"_s, u"indice"_s, CustomEvent::CLICK_IGNOREMESSDIRECT, false } },
        { false, u"Supprimer"_s,
            { u"supprmess"_s, u"indice"_s, CustomEvent::CLICK_SUPPRIMERMESS, false } },
        { false, u"Refuser"_s, { u"refusduo"_s, u"auteur"_s, CustomEvent::CLICK_REFUSDUO, false } },
        { false, u"Effacer"_s,
            { u"effaceduo"_s, u"indice"_s, CustomEvent::CLICK_EFFACEDUO, false } },
    };
    for (const Entry &entry : table)
        if (entry.primary == primary && entry.label == label)
            return entry.action;
    return std::nullopt;
}

void listemessage::setRow(const QVariantMap &row)
{
    if (row == m_row && !m_texts.primary.isEmpty())
        return;
    m_row = row;
    const QString auteur = row.value(u"auteur"_s).toString();
    m_kind = kindOf(auteur, row.value(u"message"_s).toString());
    m_texts = textsOf(m_kind, auteur);
    Q_EMIT rowChanged();
}

QVariantMap listemessage::press(bool primary)
{
    const auto action = actionFor(primary, primary ? m_texts.primary : m_texts.secondary);
    if (!action)
        return {};
    if (!action->operation.isEmpty())
        sendDetached(action->operation,
            { { action->identifiedBy, m_row.value(action->identifiedBy).toString() } });
    return { { u"type"_s, action->eventType },
        { u"data"_s, action->rowAsData ? m_row : QVariantMap {} } };
}
