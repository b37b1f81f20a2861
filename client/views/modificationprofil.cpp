/*
 * Edits the member's profile and uploads a photo, as two separate flows. For the profile,
 * envoimodif() copies the typed texts and asks for the postcode check, verifcodepostal() validates
 * the entries once the answer is there, and enregistrer() sends the change, then updates the
 * session when the server confirms it. For the photo, choisirPhoto() opens the gallery,
 * retourPhoto() encodes and sends the picture, and retourEnvoiImage() closes the count of uploads
 * in progress. Choices from the lists live in m_valeurs, indexed by profilelists::List.
 */
#include "modificationprofil.h"

#include "app/mediamodule.h"
#include "app/ops/profile.h"
#include "app/ops/signin.h"
#include "app/screens.h"
#include "app/screenstack.h"
#include "base64lines.h"
#include "jpegencodernatif.h"
#include "prisedephoto.h"
#include "session/sessionpseudo.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;
namespace lists = profilelists;

modificationprofil::~modificationprofil() = default;

void modificationprofil::created()
{
    sessionpseudo &session = sessionpseudo::instance();
    // The first part goes to m_chiffre2 and the second to m_chiffre1, and the upload passes them
    // on as 1 then 2. value() gives an empty string if a part is absent.
    const QStringList parts = sessionpseudo::photoPathParts(session.indice());
    m_chiffre2 = parts.value(0);
    m_chiffre1 = parts.value(1);
    startHeartbeat();
    m_inputpseudo = session.pseudo();
    m_inputmail = session.mail();
    for (int list = 0; list < lists::Count; ++list) {
        QVariantList rows;
        for (const lists::Row &row : lists::rows(lists::List(list)))
            rows.append(QVariantMap { { u"label"_s, row.label }, { u"value"_s, row.value } });
        m_listes.append(QVariantMap {
            { u"titre"_s, lists::caption(lists::List(list)) }, { u"lignes"_s, rows } });
    }
    m_inputprofession = session.profession();
    // City and postcode are not prefilled from the session: the member types them again for each
    // change.
    m_inputville.clear();
    m_inputcodepostal.clear();
    m_inputdescription = session.description();
    m_inputtelephone = session.telephone();
    Q_EMIT listesChanged();
    Q_EMIT fieldsChanged();
}

// The list index is checked before it is cast and used on m_valeurs. A row out of range keeps the
// earlier choice.
void modificationprofil::choisir(int list, int row)
{
    if (!isLive() || list < 0 || list >= lists::Count)
        return;
    const QList<lists::Row> &rows = lists::rows(lists::List(list));
    if (row >= 0 && row < rows.size())
        m_valeurs[size_t(list)] = rows[row].value;
}

// Only the first space is replaced: "Aix en Provence" gives "Aix-en Provence".
QString modificationprofil::villePourVerification(const QString &ville)
{
    QString out = ville;
    const qsizetype blank = out.indexOf(u' ');
    if (blank >= 0)
        out[blank] = u'-';
    return out;
}

void modificationprofil::envoimodif()
{
    if (!isLive())
        return;
    // Copies of the texts, so that typing during the server's check does not alter what
    // premierEchec() tests and enregistrer() sends.
    m_pseudo = m_inputpseudo;
    m_mail = m_inputmail;
    m_profession = m_inputprofession;
    m_codepostal = m_inputcodepostal;
    m_description = m_inputdescription;
    m_telephone = m_inputtelephone;
    m_ville = villePourVerification(m_inputville);
    ask(ops::verifvillecodepostal(m_codepostal, m_ville),
        [this](const ops::PostcodeCheck &answer) { verifcodepostal(answer); });
}

void modificationprofil::verifcodepostal(const ops::PostcodeCheck &answer)
{
    if (!answer.parsed)
        return;
    // The region data is kept before any check, since enregistrer() takes it from these members. A
    // missing entry is reported ahead of a postcode mismatch, because premierEchec() runs first.
    m_indice = QString::number(answer.indice);
    m_nomRegion = answer.nomRegion;
    m_codeRegion = answer.codeRegion;
    const QString failure = premierEchec();
    if (!failure.isEmpty()) {
        alert(failure);
        return;
    }
    if (answer.matches) {
        enregistrer();
        return;
    }
    // No match has two messages: one when either field is empty, one when both are filled but
    // disagree.
    if (m_inputcodepostal.isEmpty() || m_inputville.isEmpty())
        alert(u"vous n'avez pas indiqué votre code postal ou votre ville"_s);
    else
        alert(u"Votre code postal ne correspond pas à la ville  \n que vous mentionnez"_s);
}

// Tests 1 to 16, in order; the first that fails gives its message.
QString modificationprofil::premierEchec() const
{
    // An empty value means that no row with a value has been chosen in that list. Telephone, city
    // and postcode have no test here, so the telephone may stay empty.
    const auto none = [this](lists::List list) { return m_valeurs[list].isEmpty(); };
    const QList<std::pair<bool, QString>> checks {
        { m_pseudo.isEmpty(), u"vous n' avez pas indiqué votre pseudo"_s },
        { m_mail.isEmpty(), u"vous n'avez pas indiqué votre mail"_s },
        { none(lists::Naissance), u"vous n'avez pas indique votre annee de naissance"_s },
        { none(lists::Taille), u"vous n'avez pas indiqué votree taillel"_s },
        { none(lists::Poids), u"vous n'avez pas indique votre poids"_s },
        { m_profession.isEmpty(), u"vous n'avez pas indique votre profession"_s },
        { none(lists::Religion), u"vous n'avez pas indiqué votre religion"_s },
        { none(lists::Origines), u"vous n'avez pas indique votre origine"_s },
        { none(lists::Cheveuxx), u"vous n'avez pas indique la couleur de cheveux"_s },
        { none(lists::Yeuxx), u"vous n'avez pas indique la couleur de vos yeux"_s },
        { none(lists::Fumeurs), u"vous n'avez pas indique si vous etes fumeur"_s },
        { none(lists::Sportifs), u"vous n'avez pas indique si vous etes sportif"_s },
        { none(lists::Enfants), u"vous n'avez pas indique si vous avez des enfants"_s },
        { none(lists::Loisirs), u"vous n'avez pas indiqué vos loisirs"_s },
        { none(lists::Matrimoniales), u"vous n'avez pas indique votre situation matrimoniale"_s },
        { m_description.isEmpty(), u"vous n'avez pas rempli  le champs description"_s },
    };
    for (const auto &[fails, message] : checks) {
        if (fails)
            return message;
    }
    return {};
}

void modificationprofil::enregistrer()
{
    const auto v = [this](lists::List list) { return m_valeurs[list]; };
    // The values are matched by position, so their order must follow the fields of
    // ops::ProfileChange.
    const ops::ProfileChange change { m_pseudo, m_mail, m_profession, m_description, m_telephone,
        m_ville, m_codepostal, v(lists::Naissance), v(lists::Taille), v(lists::Poids),
        v(lists::Religion), v(lists::Origines), v(lists::Cheveuxx), v(lists::Yeuxx),
        v(lists::Fumeurs), v(lists::Sportifs), v(lists::Enfants), v(lists::Loisirs),
        v(lists::Matrimoniales), m_indice, m_nomRegion, m_codeRegion };
    // The rest of the session goes on under the pseudonym in force, and the next visit of the
    // editor starts from the texts saved, not from those of the sign-in.
    sendFollowed(ops::modifprofil(change), [change](const ops::ProfileSaved &saved) {
        // The callback captures the change by value and not the screen, which open() below leaves
        // before the answer may arrive. An unsaved change leaves the session untouched, and an
        // empty pseudonym in the answer keeps the current one.
        if (!saved.saved)
            return;
        sessionpseudo &session = sessionpseudo::instance();
        if (!saved.pseudo.isEmpty())
            session.setPseudo(saved.pseudo);
        session.setMail(change.mail.trimmed());
        session.setProfession(change.profession);
        session.setDescription(change.description);
        session.setTelephone(change.telephone);
    });
    alert(u"Vos modification on été prise encompte elles seront en ligne apres validation"_s);
    open(screens::monprofil);
}

void modificationprofil::retour()
{
    if (isLive())
        ScreenStack::instance().back();
}

FileChooserRequest *modificationprofil::fileChooser() const
{
    // Null until choisirPhoto() has created a photo source.
    return m_prise ? m_prise->fileChooser() : nullptr;
}

QObject *modificationprofil::fileChooserObject() const
{
    return fileChooser();
}

void modificationprofil::choisirPhoto()
{
    if (!isLive())
        return;
    // Each choice gets a fresh photo source. deleteLater() postpones the removal of the old one to
    // the event loop, so a signal it is still emitting can finish.
    if (m_prise)
        m_prise->deleteLater();
    m_prise = new Prise_de_Photo(true, this);
    mediamodule::equipPhotoSources(*m_prise);
    m_prise->setLargeurMaxPhoto(300);
    m_prise->setHauteurMaxPhoto(300);
    m_prise->setAppliqueOrientationEXIF(true);
    connect(m_prise, &Prise_de_Photo::complete, this, &modificationprofil::retourPhoto);
    // Announced before the gallery opens, so the view already holds the new chooser when a request
    // comes.
    Q_EMIT fileChooserChanged();
    const QScreen *display = QGuiApplication::primaryScreen();
    m_prise->fromGalery(display ? display->geometry() : QRect());
}

void modificationprofil::retourPhoto()
{
    // The picture is read from the object that emitted complete. Called other than through that
    // signal, the method finds no sender and returns.
    const auto *prise = qobject_cast<Prise_de_Photo *>(sender());
    if (!isLive() || !prise)
        return;
    const QByteArray jpeg = JPEGEncoder_Natif().encode(prise->bitmap());
    if (jpeg.isEmpty())
        return;
    // The upload goes on if the member leaves meanwhile; its message only shows here.
    setEnvoiPhoto(+1);
    // The pointer becomes null when the screen is destroyed, so a late answer is then dropped
    // instead of reaching a deleted object.
    QPointer<modificationprofil> self(this);
    sendFollowed(
        ops::envoi(base64Lines(jpeg), m_chiffre1, m_chiffre2, sessionpseudo::instance().indice()),
        [self](const ops::PhotoSent &answer) {
            if (self)
                self->retourEnvoiImage(answer);
        });
}

void modificationprofil::retourEnvoiImage(const ops::PhotoSent &answer)
{
    // The count goes down before the tests, so a refused upload or a screen no longer live is also
    // counted off.
    setEnvoiPhoto(-1);
    if (isLive() && answer.ok)
        alert(u"Votre photo a bien été ajoutée ,elle sera visible par les connectés après "
              "validation"_s);
}

void modificationprofil::setEnvoiPhoto(int change)
{
    // Uploads may overlap, hence a count rather than a flag. The signal goes out only when the
    // bool seen by the view changes.
    const bool was = envoiPhoto();
    m_envoiPhoto += change;
    if (was != envoiPhoto())
        Q_EMIT envoiPhotoChanged();
}
