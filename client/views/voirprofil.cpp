/*
 * Fills a member's profile screen and carries out its actions: crush, block, report and back.
 * Opening starts the heartbeat and asks for the profile, whose answer recupdata merges into the
 * photos and labels before signalling the view. The flag m_blockedByMe links the rest: the
 * profile, a crush answer and a confirmed block each set it, and coupdecoeurs reads it before
 * anything is sent.
 */
#include "voirprofil.h"

#include "app/ops/members.h"
#include "app/ops/wire.h"
#include "app/safetyactions.h"
#include "app/screenstack.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

void voirprofil::created()
{
    startHeartbeat();
    poll(ops::recupprofilMembre(pseudo()),
        [this](const ops::MemberProfile &profile) { recupdata(profile); });
}

QString voirprofil::pseudo() const
{
    return m_data.value(wire::pseudo).toString();
}

void voirprofil::recupdata(const ops::MemberProfile &p)
{
    // The bound is the size of m_photos, so the answer's photos need at least as many entries. An
    // absent photo keeps the one held before.
    for (size_t i = 0; i < m_photos.size(); ++i)
        if (p.photos[i])
            m_photos[i] = *p.photos[i];
    // `value` refers to the optionals inside `p`, so these rows are valid only during this call.
    struct Label {
        Libelle label;
        const std::optional<QString> &value;
        QString before, after;
    };
    const QString colon = u": "_s;
    // A ville of "Lyon" is stored as ": Lyon", an age of "34" as ": 34 ans", and a sex of "F" as
    // "F a", without the colon.
    const Label labels[] = { { Pays, p.pays, colon, {} }, { Region, p.region, colon, {} },
        { Ville, p.ville, colon, {} }, { Sex, p.sex, {}, u" a"_s },
        { Age, p.age, colon, u" ans"_s }, { Origine, p.origine, colon, {} },
        { Religion, p.religion, colon, {} }, { Cheveux, p.cheveux, colon, {} },
        { Yeux, p.yeux, colon, {} }, { Taille, p.taille, colon, {} }, { Poids, p.poids, colon, {} },
        { Fumeur, p.fumeur, colon, {} }, { Sportif, p.sportif, colon, {} },
        { Loisir, p.loisir, colon, {} }, { Matrimoniale, p.matrimoniale, colon, {} },
        { Enfants, p.enfants, colon, {} }, { Profession, p.profession, colon, {} },
        { Description, p.description, colon, {} } };
    // A field the answer lacks leaves its label as it was.
    for (const Label &l : labels)
        if (l.value)
            m_libelles[l.label] = l.before + *l.value + l.after;
    m_blockedByMe = p.blockedByMe;
    Q_EMIT profilChanged();
}

void voirprofil::coupdecoeurs()
{
    // The view can still be pressed during its exit transition, when its screen has already ended.
    if (!isLive())
        return;
    // Told before anything else: no photo would make the crush reach him.
    if (m_blockedByMe) {
        safety::tellBlockedByMe(this);
        return;
    }
    // Only the exact text "3" lets the crush go out; any other value, the empty text included,
    // ends at the alert.
    if (sessionpseudo::instance().photomembrea() != "3"_L1) {
        alert(u"Pour envoyer un coup  de coeur vous devez uploader une photo à votre pseudo"_s);
        return;
    }
    ask(ops::requetecoupdecoeur(pseudo()),
        [this](const ops::CrushAnswer &answer) { recupdonnees(answer); });
}

void voirprofil::recupdonnees(const ops::CrushAnswer &answer)
{
    // An answer without `ligne` says nothing: no crush is announced as sent.
    if (!answer.answered)
        return;
    if (answer.blockedByMe) {
        // Kept so that the next press is stopped in coupdecoeurs without another request.
        m_blockedByMe = true;
        safety::tellBlockedByMe(this);
    } else if (answer.sentBefore)
        alert(u"Vous avez dejà envoyé un coup de coeur à "_s + pseudo());
    else
        alert(u"Votre coup de coeur a été envoyé"_s);
}

QStringList voirprofil::motifs() const
{
    return safety::reasons();
}

void voirprofil::bloquer()
{
    if (isLive())
        safety::confirmBlock(this, pseudo(), [this](const Request &r) {
            // The flag follows at once, without waiting for the result, so a crush pressed right
            // after the confirmation is already held back.
            send(r);
            m_blockedByMe = true;
        });
}

void voirprofil::signaler(int motif, const QString &texte)
{
    if (isLive())
        safety::report(this, pseudo(), motif, texte);
}

void voirprofil::retourpageprecedente()
{
    if (isLive())
        ScreenStack::instance().back();
}
