#include "chatroom2.h"

#include "Events/customevent.h"
#include "app/environment.h"
#include "app/ops/room.h"
#include "app/ops/wire.h"
#include "app/resilientlink.h"
#include "app/screens.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

namespace {
// The stream name of a slot until it first plays one.
const QString placeholder = u"ted"_s;
const QString noPicture = u"Aucune image pour l'instant"_s;

// A watched member whose pictures stopped and who left the room stopped publishing: no lost
// connection to tell of or to try again.
void endIfGone(VideoArea &area, const QString &pseudo, const QList<Record> &rows)
{
    const MediaStream *stream = area.stream();
    if (!stream || stream->recovery() == MediaStream::Recovery::None)
        return;
    for (const Record &row : rows)
        if (row.value(wire::pseudo) == pseudo)
            return;
    area.clear();
    area.setNotice(noPicture);
}
} // namespace

chatroom2::chatroom2(QObject *parent)
    : Screen(parent)
    , m_mattepseudovideo1(placeholder)
    , m_mattepseudovideo2(placeholder)
{
    // The picked member's row may move with each answer.
    connect(&m_listee, &RecordListModel::answered, this, &chatroom2::pickedChanged);
}

int chatroom2::choisi() const
{
    const QList<Record> rows = m_listee.rows();
    for (int i = 0; i < rows.size(); ++i)
        if (!m_variablevideo1.isEmpty() && rows[i].value(wire::pseudo) == m_variablevideo1)
            return i;
    return -1;
}

void chatroom2::setTextinput(const QString &text)
{
    if (text == m_textinput)
        return;
    m_textinput = text;
    Q_EMIT textinputChanged();
}

void chatroom2::created()
{
    // The presence list's click_contact reaches onListEvent through the view, which also gives
    // the message input the focus.
    send(ops::insertionpseudodanschatroom());
    // The two instruction texts differ in their spaces.
    setCaptions(u"Pour voir un  \n correspondant cliquer  \n sur  son pseudo  \n  a gauche  puis  "
                u"\n  cliquer ici"_s,
        u"Pour voir un  \n correspondant cliquer  \n sur  son pseudo \n  a   gauche  puis \n "
        u"cliquer ici"_s);
    m_link = ResilientLink::make(this);
    connect(m_link, &MediaLink::connected, this, [this] {
        if (isLive())
            creationvideo();
    });
    connect(m_link, &MediaLink::refused, this, [this](const QString &notice) {
        m_refusal = notice;
        m_uiC.setNotice(notice);
        m_uiD.setNotice(notice);
    });
    m_link->connectToServer();
    makeTimer(3000, [this] {
        poll(ops::recuperationpseudo(),
            [this](const ops::RoomPresence &answer) { recupPseudo(answer); });
    })->start();
    makeTimer(2000, [this] {
        poll(ops::recuperationmessages(),
            [this](const ops::RoomBoard &answer) { recupmessage(answer); });
    })->start();
    makeTimer(5000, [this] {
        poll(ops::quelpseudomematte(),
            [this](const ops::Watchers &answer) { quimeregarde(answer); });
    })->start();
    startHeartbeat();
}

void chatroom2::creationvideo()
{
    // The room shows no preview of the own camera.
    m_monflux = m_link->publishCamera(sessionpseudo::instance().pseudo(), nullptr);
    m_cam = ops::cam(!m_monflux.isNull());
    send(ops::camoupascam(!m_monflux.isNull()));
}

void chatroom2::onListEvent(const QString &type, const QVariantMap &data)
{
    if (!isLive() || type != CustomEvent::CLICK_CONTACT)
        return;
    // Picking shows nothing by itself; both slots take the member picked last.
    m_variablevideo1 = m_variablematt = data.value(wire::pseudo).toString();
    Q_EMIT pickedChanged();
}

void chatroom2::tonton1()
{
    regarder(ops::Slot::One);
}

void chatroom2::tonton()
{
    regarder(ops::Slot::Two);
}

void chatroom2::regarder(ops::Slot slot)
{
    const bool one = slot == ops::Slot::One;
    const QString picked = one ? m_variablevideo1 : m_variablematt;
    if (!isLive() || picked.isEmpty())
        return;
    m_infocam = ops::infocam(slot);
    poll(ops::ilaunecamoupas(slot, picked),
        [this](const ops::WebcamAnswer &answer) { camoupas(answer); });
    VideoArea &area = one ? m_uiC : m_uiD;
    // The old video leaves the area and its stream closes before the new one plays.
    area.clear();
    (one ? m_mattepseudovideo1 : m_mattepseudovideo2) = picked;
    // Slots show the video only: the room's sound would mix every member watched.
    area.setNotice(m_refusal.isEmpty() ? noPicture : m_refusal);
    area.show(m_link->play(picked, area.sink(), area.size(), MediaLink::Sound::LeftOut));
    followRecovery(area, area.stream());
}

void chatroom2::camoupas(const ops::WebcamAnswer &answer)
{
    // Both captions name the member picked last, whichever slot was touched.
    if (answer.ligne1)
        setCaptions(m_variablevideo1 + u" \n n'a pas activé \n sa webcam"_s,
            m_variablematt + u"\n n'a pas activé \n sa webcam"_s);
    else
        setCaptions(m_variablevideo1 + u" \n  n'a pas de \n webcam"_s,
            m_variablematt + u"\n n'a pas de \n webcam"_s);
}

void chatroom2::recupPseudo(const ops::RoomPresence &answer)
{
    m_listee.setRows(answer.reponses);
    endIfGone(m_uiC, m_mattepseudovideo1, answer.reponses);
    endIfGone(m_uiD, m_mattepseudovideo2, answer.reponses);
}

void chatroom2::recupmessage(const ops::RoomBoard &answer)
{
    // An empty list, or an answer that is not one, leaves the board as it was.
    if (answer.lines.isEmpty())
        return;
    QString board;
    for (const ops::RoomMessage &line : answer.lines)
        board += line.pseudo + u" :"_s + line.message + u'\n';
    if (board == m_areatext)
        return;
    m_areatext = board;
    Q_EMIT areatextChanged();
}

void chatroom2::quimeregarde(const ops::Watchers &answer)
{
    if (!answer.pseudos)
        return;
    const QStringList &pseudos = *answer.pseudos;
    // No singular form: one watcher reads "1 Personnes ...".
    m_nbredepersonnesquimematte = pseudos.isEmpty()
        ? u"Personne ne vous matte pour l'instant"_s
        : QString::number(pseudos.size()) + u" Personnes te mattent clique ici \n pour voir"_s;
    // With nobody watching any more the panel keeps the last watchers.
    if (!pseudos.isEmpty()) {
        m_quitumatte.clear();
        for (const QString &pseudo : pseudos)
            m_quitumatte += pseudo + u'\n';
    }
    Q_EMIT watchersChanged();
}

void chatroom2::envoimessage()
{
    if (!isLive() || m_textinput.isEmpty())
        return;
    send(ops::jenvoimonmessage(m_textinput));
    setTextinput({});
}

void chatroom2::essai()
{
    if (isLive())
        setPanel(true);
}

void chatroom2::retourchat()
{
    if (isLive())
        setPanel(false);
}

void chatroom2::retour()
{
    if (!isLive())
        return;
    // The removal that follows leaves the room and closes the media.
    open(screens::menu);
}

void chatroom2::removed()
{
    send(ops::effacerpseudoduchatroom());
    if (m_monflux)
        m_monflux->close();
    // Closing the connection ends the slots' streams too.
    if (m_link)
        m_link->close();
    m_uiC.clear();
    m_uiD.clear();
}

void chatroom2::setCaptions(const QString &uic, const QString &uid)
{
    if (uic == m_textlabeluic && uid == m_textlabeluid)
        return;
    m_textlabeluic = uic;
    m_textlabeluid = uid;
    Q_EMIT captionsChanged();
}

void chatroom2::setPanel(bool watchers)
{
    if (watchers == m_quimematte)
        return;
    m_quimematte = watchers;
    Q_EMIT panelChanged();
}
