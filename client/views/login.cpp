/*
 * Keeps the lobby current from three server requests: the connected members, fetched at creation
 * and on recharger(), and the message count and the duo watch, each on its own timer. Each answer
 * arrives as a raw body that its handler parses, and the counts signal only when a value has
 * changed. Once the watch reports an accepted duo, both timers stop and the duo screen takes over.
 */
#include "login.h"

#include "Events/customevent.h"
#include "app/scheduler.h"
#include "app/xmlresult.h"

using namespace Qt::StringLiterals;

void login::created()
{
    startHeartbeat();
    m_surveillanceDuo = makeTimer(1000, [this] { surveillanceduo(); });
    m_surveillanceDuo->start();
    // The list's row events reach onListEvent through the view.
    m_nombreMessages = makeTimer(2000, [this] { nombredemessages(); });
    m_nombreMessages->start();
    recharger();
}

void login::recharger()
{
    send(
        "dialoguedirect", {}, [this](const QByteArray &body) { resultatconnectes(body); },
        // Nothing else changes; the view says that the service does not answer.
        [this] { m_listeconnectes.markFailed(); });
}

void login::retourmenu()
{
    stopHeartbeat();
    open(u"menu"_s);
}

void login::pagedirectlive()
{
    stopHeartbeat();
    open(u"messagedirectlive"_s, m_data);
}

void login::onListEvent(const QString &type, const QVariantMap &data)
{
    if (type == CustomEvent::CLICK_CONTACT)
        open(u"contact"_s, data);
    else if (type == CustomEvent::CLICK_PROFIL)
        open(u"voirprofil"_s, data);
}

void login::surveillanceduo()
{
    // One request at a time: a tick that finds the last one unanswered is skipped.
    if (m_requete_surveillanceDuo_en_cours)
        return;
    setDuoWatchPending(true);
    // A lost answer must not stop the watch for the rest of the visit: a failed request
    // (deadline passed, server refused) frees the watch as a result would.
    send(
        "duoaccepte", {}, [this](const QByteArray &body) { resultatduo(body); },
        [this] { setDuoWatchPending(false); });
}

void login::resultatduo(const QByteArray &body)
{
    const QJsonObject result = results::jsonObject(body);
    // Freed before the test, so that an answer other than 2 lets the next tick ask again.
    setDuoWatchPending(false);
    if (!results::looseEquals(result.value(u"duoaccepte"_s), 2))
        return;
    m_surveillanceDuo->stop();
    m_nombreMessages->stop();
    // The whole answer becomes the duo screen's data.
    open(u"duoarea"_s, results::toRecord(result));
}

void login::nombredemessages()
{
    // No failure handler is given: the last count stays on show until a later answer changes it.
    send(Operation(u"nbremessages"_s, u"login/nbremessages"_s), {},
        [this](const QByteArray &body) { resultatmessages(body); });
}

void login::resultatmessages(const QByteArray &body)
{
    const QString count = results::text(results::jsonObject(body).value(u"nombremessage"_s));
    if (count == m_nombredemesmessages)
        return;
    m_nombredemesmessages = count;
    Q_EMIT countsChanged();
}

void login::resultatconnectes(const QByteArray &body)
{
    const XmlResult xml = XmlResult::parse(body);
    const XmlResult::Element *reponse = xml.find(u"reponseconnectes"_s);
    // The number comes from the first nbreconnectes child, not from counting the rows; a missing
    // or non-numeric one gives 0.
    int count = 0;
    if (reponse)
        for (const XmlResult::Element &child : reponse->children)
            if (child.name == "nbreconnectes"_L1) {
                count = child.text.toInt();
                break;
            }
    QList<Record> rows;
    for (const XmlResult::Element *row : xml.findAll(u"connecte"_s))
        rows.append(XmlResult::toRecord(*row));
    m_listeconnectes.setRows(rows);
    if (count != m_nbreconnectes) {
        m_nbreconnectes = count;
        Q_EMIT countsChanged();
    }
}

void login::setDuoWatchPending(bool pending)
{
    if (pending == m_requete_surveillanceDuo_en_cours)
        return;
    m_requete_surveillanceDuo_en_cours = pending;
    Q_EMIT duoWatchChanged();
}
