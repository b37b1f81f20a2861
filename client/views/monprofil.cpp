/*
 * Loads the member's profile and the state of the four photo slots with two independent requests,
 * whose answers may come in either order. The profile answer fills the rows, the photo addresses
 * and the record for the editor; the slot answer fills the button texts and the flags that allow a
 * deletion. photos() joins both by slot number, so each answer signals photosChanged.
 */
#include "monprofil.h"

#include "app/ops/profile.h"
#include "app/ops/wire.h"
#include "app/screens.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

namespace {

// The values shown, each with its caption, and the key it takes in the editor's record.
struct Field {
    // The key read from the server's record; it can differ from editorKey, as nom_ville does from
    // ville.
    QLatin1StringView key;
    QString caption;
    QLatin1StringView editorKey;
};

const QList<Field> &fields()
{
    // Built once, at the first call; the order here is the order of the rows on screen.
    static const QList<Field> all {
        { wire::nom_pays, u"Pays"_s, wire::pays },
        { wire::nom_region, u"Région"_s, wire::region },
        { wire::nom_departement, u"Département"_s, wire::departement },
        { wire::nom_ville, u"Ville"_s, wire::ville },
        { wire::origine, u"Origine"_s, wire::origine },
        { wire::religion, u"Religion"_s, wire::religion },
        { wire::cheveux, u"Cheveux"_s, wire::cheveux },
        { wire::yeux, u"Yeux"_s, wire::yeux },
        { wire::taille, u"Taille"_s, wire::taille },
        { wire::poids, u"Poids"_s, wire::poids },
        { wire::fumeur, u"Fumeur"_s, wire::fumeur },
        { wire::sportif, u"Sport"_s, wire::sportif },
        { wire::interet, u"Loisirs"_s, wire::interet },
        { wire::matrimoniale, u"Situation"_s, wire::matrimoniale },
        { wire::enfants, u"Enfants"_s, wire::enfants },
        { wire::profession, u"Profession"_s, wire::profession },
        { wire::description, u"Description"_s, wire::description },
    };
    return all;
}

const QLatin1StringView photoKeys[] = { wire::photoa, wire::photob, wire::photoc, wire::photod };

} // namespace

void monprofil::created()
{
    m_libelles.fill(u"…"_s); // until photooupas answers
    Q_EMIT photosChanged();
    startHeartbeat();
    // Opened again right after a deletion or a save: the loads follow those writes.
    afterWrites([this] { charger(); });
}

void monprofil::charger()
{
    // A failure is not reported; the screen only stops waiting.
    poll(
        ops::recupprofil(), [this](const ops::OwnProfile &p) { afficherprofil(p); },
        [this](const Failure &) {
            // m_profilCharge stays false, which lets the view tell a failure from a loaded
            // profile.
            m_chargement = false;
            Q_EMIT profilChanged();
        });
    m_pathParts = sessionpseudo::photoPathParts(sessionpseudo::instance().indice());
    poll(ops::photooupas(), [this](const ops::PhotoSlots &s) { etatphotos(s); });
}

void monprofil::afficherprofil(const ops::OwnProfile &profile)
{
    const Record &values = profile.values;
    // Both are rebuilt from nothing, so a further answer replaces the rows instead of doubling
    // them.
    m_lignes.clear();
    m_editeur.clear();
    for (const Field &f : fields()) {
        m_lignes.append(QVariantMap {
            { u"titre"_s, f.caption }, { u"valeur"_s, values.value(f.key).toString() } });
        // A value the server left out shows as an empty row but gets no entry in the editor's
        // record.
        if (values.contains(f.key))
            m_editeur.insert(f.editorKey, values.value(f.key));
    }
    // photoKeys must keep one key per slot, a to d, in step with m_adresses.
    for (size_t i = 0; i < m_adresses.size(); ++i) {
        m_adresses[i] = values.value(photoKeys[i]).toString();
        if (values.contains(photoKeys[i]))
            m_editeur.insert(photoKeys[i], values.value(photoKeys[i]));
    }
    m_profilCharge = true;
    m_chargement = false;
    Q_EMIT profilChanged();
    Q_EMIT photosChanged();
}

void monprofil::etatphotos(const ops::PhotoSlots &answer)
{
    for (size_t i = 0; i < m_pleines.size(); ++i) {
        // Until this answer the flags are all false, so supprimer does nothing whatever the
        // addresses show.
        m_pleines[i] = answer.filled[i];
        m_libelles[i] = answer.filled[i] ? u"Supprimer"_s : u"No photo"_s;
    }
    Q_EMIT photosChanged();
}

QVariantList monprofil::photos() const
{
    QVariantList out;
    for (size_t i = 0; i < m_pleines.size(); ++i) {
        out.append(QVariantMap { { u"adresse"_s, m_adresses[i] }, { u"libelle"_s, m_libelles[i] },
            { u"pleine"_s, m_pleines[i] } });
    }
    return out;
}

void monprofil::retour()
{
    if (isLive())
        open(screens::menu);
}

void monprofil::modifier()
{
    if (isLive())
        open(screens::modificationprofil, m_editeur);
}

void monprofil::supprimer(int slot)
{
    // The range is tested before the slot indexes the array; a negative number cast to size_t
    // would become a huge index.
    if (!isLive() || slot < 0 || slot > 3 || !m_pleines[size_t(slot)])
        return;
    send(ops::supprimerphoto(slot));
    alert(u"Votre photo a été supprimée"_s);
    // The slot's flag and address are not changed here: the screen opened anew loads them again.
    open(screens::monprofil);
}
