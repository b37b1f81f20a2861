/*
 * Runs one side of a duo: both videos, the text conversation and the way out. created() opens the
 * media link and starts three repeating timers for the partner's departure, the conversation and
 * the presence, while creationvideo() waits for the link to report its connection. The duo ends
 * through resultatsortie() when the partner has left, or through removed() otherwise. Both call
 * fermermedias(), whose m_ended flag makes late answers and a late connection do nothing.
 */
#include "duoscreen.h"

#include "app/environment.h"
#include "app/ops/duo.h"
#include "app/ops/wire.h"
#include "app/resilientlink.h"
#include "app/screens.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

const DuoTwin DuoScreen::requester { wire::destinataire,
    u"Votre correspondant est sorti du duo"_s };
const DuoTwin DuoScreen::recipient { wire::auteur, u"Votre correspondant est sorti du dio"_s };

DuoScreen::DuoScreen(const DuoTwin &twin, QObject *parent)
    : Screen(parent)
    , m_twin(twin)
{
}

QString DuoScreen::partenaire() const
{
    return m_data.value(m_twin.partnerField).toString();
}

void DuoScreen::setTextinput(const QString &text)
{
    if (text == m_textinput)
        return;
    m_textinput = text;
    Q_EMIT textinputChanged();
}

void DuoScreen::created()
{
    m_uiC.setNotice(u"Connexion à la vidéo…"_s);
    m_uiD.setNotice(u"En attente de la vidéo de "_s + partenaire());
    m_link = ResilientLink::make(this);
    // Both outcomes are connected before connectToServer(), so neither can be missed.
    connect(m_link, &MediaLink::connected, this, [this] {
        if (isLive() && !m_ended)
            creationvideo();
    });
    // Neither area waits for a video that will not come; the text duo goes on.
    connect(m_link, &MediaLink::refused, this, [this](const QString &notice) {
        m_uiC.setNotice(notice);
        m_uiD.setNotice(notice);
    });
    m_link->connectToServer();
    // The timers do not wait for the connection.
    makeTimer(1000, [this] {
        poll(ops::quitter2duo(partenaire()),
            [this](const ops::PartnerLeft &answer) { resultatsortie(answer); });
    })->start();
    makeTimer(1000, [this] {
        poll(ops::conversationduo(partenaire()),
            [this](const ops::DuoConversation &answer) { afficherconversation(answer); });
    })->start();
    makeTimer(1000, [this] { send(ops::deconnexionduo(partenaire())); })->start();
}

void DuoScreen::creationvideo()
{
    // Without a stream of its own the member still sees the partner: only the notice differs, and
    // the play below runs in both cases.
    if (MediaStream *own
        = m_link->publishCamera(sessionpseudo::instance().pseudo(), m_uiC.sink())) {
        m_uiC.setNotice(u"Votre caméra démarre…"_s);
        m_uiC.show(own);
        followRecovery(m_uiC, own);
    } else {
        m_uiC.setNotice(u"Pas de caméra sur cet appareil"_s);
    }
    m_uiD.show(m_link->play(partenaire(), m_uiD.sink(), m_uiD.size(), MediaLink::Sound::Played));
    followRecovery(m_uiD, m_uiD.stream());
}

void DuoScreen::afficherconversation(const ops::DuoConversation &answer)
{
    // More than one element, not at least one: a single line waits for a second one.
    if (m_ended || answer.messages.size() < 2)
        return;
    // The whole text is rebuilt for each answer, "a" and "b" giving "a\nb\n", and compared, so an
    // unchanged conversation notifies nobody.
    QString text;
    for (const QString &message : answer.messages)
        text += message + u'\n';
    if (text == m_conversation)
        return;
    m_conversation = text;
    Q_EMIT conversationChanged();
}

void DuoScreen::envoimessage()
{
    if (!isLive() || m_textinput.isEmpty())
        return;
    send(ops::envoimessageduo(partenaire(), m_textinput));
    setTextinput({});
}

void DuoScreen::sortirduo()
{
    if (!isLive())
        return;
    // The removal that follows stops the timers, tells the server and closes the media.
    open(screens::login);
}

void DuoScreen::resultatsortie(const ops::PartnerLeft &answer)
{
    if (!answer.left || m_ended)
        return;
    // Must be set before open(): removed() reads it and then sends no quitterduo.
    m_partnerLeft = true;
    fermermedias();
    alert(m_twin.partnerLeftMessage);
    open(screens::login);
}

void DuoScreen::removed()
{
    if (!m_partnerLeft)
        send(ops::quitterduo(partenaire()));
    fermermedias();
}

void DuoScreen::fermermedias()
{
    // Raised before the closing starts. After a partner's departure this method runs again from
    // removed(), so its steps must bear repeating.
    m_ended = true;
    m_uiD.clear();
    m_uiC.clear();
    if (m_link)
        m_link->close();
}
