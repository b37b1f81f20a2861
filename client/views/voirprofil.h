/*
 * Exposes one member's profile to QML as read-only texts, with the actions that the screen offers.
 * The pseudo comes from the data the screen was opened with, while photos and labels stay empty
 * until recupdata stores an answer and emits profilChanged. Labels live in one array indexed by a
 * private enumeration, and each getter picks its entry, so property, getter, enumerator and the
 * row in recupdata have to agree.
 */
#pragma once

#include "app/screen.h"

namespace ops {
// Declarations are enough here because the methods take both types by reference; code that reads
// their fields needs the full definitions.
struct CrushAnswer;
struct MemberProfile;
} // namespace ops

/// Another member's profile, read once at opening: four photos and eighteen value labels;
/// from it the signed-in member sends a crush once the own first photo is online.
class voirprofil : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Voirprofil)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)
    Q_PROPERTY(QString photoa READ photoa NOTIFY profilChanged)
    Q_PROPERTY(QString photob READ photob NOTIFY profilChanged)
    Q_PROPERTY(QString photoc READ photoc NOTIFY profilChanged)
    Q_PROPERTY(QString photod READ photod NOTIFY profilChanged)
    // The eighteen value labels; each the empty text until the profile gives its value.
    Q_PROPERTY(QString pays READ pays NOTIFY profilChanged)
    Q_PROPERTY(QString region READ region NOTIFY profilChanged)
    Q_PROPERTY(QString ville READ ville NOTIFY profilChanged)
    Q_PROPERTY(QString sex READ sex NOTIFY profilChanged)
    Q_PROPERTY(QString age READ age NOTIFY profilChanged)
    Q_PROPERTY(QString origine READ origine NOTIFY profilChanged)
    Q_PROPERTY(QString religion READ religion NOTIFY profilChanged)
    Q_PROPERTY(QString cheveux READ cheveux NOTIFY profilChanged)
    Q_PROPERTY(QString yeux READ yeux NOTIFY profilChanged)
    Q_PROPERTY(QString taille READ taille NOTIFY profilChanged)
    Q_PROPERTY(QString poids READ poids NOTIFY profilChanged)
    Q_PROPERTY(QString fumeur READ fumeur NOTIFY profilChanged)
    Q_PROPERTY(QString sportif READ sportif NOTIFY profilChanged)
    Q_PROPERTY(QString loisir READ loisir NOTIFY profilChanged)
    Q_PROPERTY(QString matrimoniale READ matrimoniale NOTIFY profilChanged)
    Q_PROPERTY(QString enfants READ enfants NOTIFY profilChanged)
    Q_PROPERTY(QString profession READ profession NOTIFY profilChanged)
    Q_PROPERTY(QString description READ description NOTIFY profilChanged)
    /// The report's reasons, in French.
    Q_PROPERTY(QStringList motifs READ motifs CONSTANT)

public:
    using Screen::Screen;

    // Read from the screen's data and not from the answer, which is why its property is tied to
    // liveChanged and it can be used for the first request.
    QString pseudo() const;
    QString photoa() const { return m_photos[0]; }
    QString photob() const { return m_photos[1]; }
    QString photoc() const { return m_photos[2]; }
    QString photod() const { return m_photos[3]; }
    // The label getters return finished display text, with the colon or unit that recupdata put
    // around the value, for example ": 34 ans"; a view that added its own would show it twice.
    QString pays() const { return m_libelles[Pays]; }
    QString region() const { return m_libelles[Region]; }
    QString ville() const { return m_libelles[Ville]; }
    QString sex() const { return m_libelles[Sex]; }
    QString age() const { return m_libelles[Age]; }
    QString origine() const { return m_libelles[Origine]; }
    QString religion() const { return m_libelles[Religion]; }
    QString cheveux() const { return m_libelles[Cheveux]; }
    QString yeux() const { return m_libelles[Yeux]; }
    QString taille() const { return m_libelles[Taille]; }
    QString poids() const { return m_libelles[Poids]; }
    QString fumeur() const { return m_libelles[Fumeur]; }
    QString sportif() const { return m_libelles[Sportif]; }
    QString loisir() const { return m_libelles[Loisir]; }
    QString matrimoniale() const { return m_libelles[Matrimoniale]; }
    QString enfants() const { return m_libelles[Enfants]; }
    QString profession() const { return m_libelles[Profession]; }
    QString description() const { return m_libelles[Description]; }

    /// The crush control.
    Q_INVOKABLE void coupdecoeurs();
    QStringList motifs() const;
    /// "Bloquer": asks for confirmation, then blocks the member.
    Q_INVOKABLE void bloquer();
    /// "Signaler": the reason's index among the motifs and an optional text.
    Q_INVOKABLE void signaler(int motif, const QString &texte);
    /// The back control.
    Q_INVOKABLE void retourpageprecedente();

Q_SIGNALS:
    // One signal serves all four photos and eighteen labels, so each emission makes the view read
    // every one of them again, changed or not.
    void profilChanged();

protected:
    void created() override;

private:
    // Overwrites only what the answer contains; photos and labels it lacks keep their earlier
    // text.
    void recupdata(const ops::MemberProfile &profile);
    void recupdonnees(const ops::CrushAnswer &answer);

    // Unscoped on purpose of use as an array index: Pays is 0 and each name converts to its
    // position without a cast.
    enum Libelle {
        Pays,
        Region,
        Ville,
        Sex,
        Age,
        Origine,
        Religion,
        Cheveux,
        Yeux,
        Taille,
        Poids,
        Fumeur,
        Sportif,
        Loisir,
        Matrimoniale,
        Enfants,
        Profession,
        Description,
        // Not a label but their number, 18, which sizes m_libelles. It has to stay last; a new
        // label goes before it and also needs a row in recupdata, or its text stays empty.
        Libelles
    };
    std::array<QString, 4> m_photos;
    std::array<QString, Libelles> m_libelles;
    // False also means "not known yet": a crush pressed before the profile arrives is sent, and
    // its answer can still report the block through recupdonnees.
    bool m_blockedByMe = false;
};
