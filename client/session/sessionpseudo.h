/*
 * Gives C++ and QML one shared, observable copy of the signed-in member's record. The values sit
 * in a single array of texts, and the getters and setters are thin wrappers that turn a key into a
 * position in it. Setters and copyMemberRecord() both end in assign(), which stores the value and
 * then finds the change signal through the property of the same name. A new member field therefore
 * needs its key in MemberRecord::keys and, spelled the same, a property with its getter, setter
 * and signal.
 */
#pragma once

#include "memberrecord.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// Only references to it appear below, so a caller that passes a record must include QJsonObject
// itself.
class QJsonObject;

/// The signed-in member's record: one for the whole run, held in memory only. The fields of
/// MemberRecord::keys are the member record that sign-in and registration return, each with a
/// property of the key's name; messageprecedent carries the live message being answered.
class sessionpseudo : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Sessionpseudo)
    QML_SINGLETON
    Q_PROPERTY(QString pseudo READ pseudo WRITE setPseudo NOTIFY pseudoChanged)
    Q_PROPERTY(QString indice READ indice WRITE setIndice NOTIFY indiceChanged)
    Q_PROPERTY(QString genre READ genre WRITE setGenre NOTIFY genreChanged)
    Q_PROPERTY(QString cherche READ cherche WRITE setCherche NOTIFY chercheChanged)
    Q_PROPERTY(QString mail READ mail WRITE setMail NOTIFY mailChanged)
    Q_PROPERTY(QString refusreceptionmail READ refusreceptionmail WRITE setRefusreceptionmail NOTIFY
            refusreceptionmailChanged)
    Q_PROPERTY(QString codemail READ codemail WRITE setCodemail NOTIFY codemailChanged)
    Q_PROPERTY(QString indicelocalisation READ indicelocalisation WRITE setIndicelocalisation NOTIFY
            indicelocalisationChanged)
    Q_PROPERTY(QString code_pays READ code_pays WRITE setCode_pays NOTIFY code_paysChanged)
    Q_PROPERTY(QString code_region READ code_region WRITE setCode_region NOTIFY code_regionChanged)
    Q_PROPERTY(QString photo READ photo WRITE setPhoto NOTIFY photoChanged)
    Q_PROPERTY(QString validation_inscription READ validation_inscription WRITE
            setValidation_inscription NOTIFY validation_inscriptionChanged)
    Q_PROPERTY(QString valide READ valide WRITE setValide NOTIFY valideChanged)
    Q_PROPERTY(
        QString photomembrea READ photomembrea WRITE setPhotomembrea NOTIFY photomembreaChanged)
    Q_PROPERTY(QString indphotoa READ indphotoa WRITE setIndphotoa NOTIFY indphotoaChanged)
    Q_PROPERTY(
        QString photomembreb READ photomembreb WRITE setPhotomembreb NOTIFY photomembrebChanged)
    Q_PROPERTY(QString indphotob READ indphotob WRITE setIndphotob NOTIFY indphotobChanged)
    Q_PROPERTY(
        QString photomembrec READ photomembrec WRITE setPhotomembrec NOTIFY photomembrecChanged)
    Q_PROPERTY(QString indphotoc READ indphotoc WRITE setIndphotoc NOTIFY indphotocChanged)
    Q_PROPERTY(
        QString photomembred READ photomembred WRITE setPhotomembred NOTIFY photomembredChanged)
    Q_PROPERTY(QString indphotod READ indphotod WRITE setIndphotod NOTIFY indphotodChanged)
    Q_PROPERTY(QString inscription READ inscription WRITE setInscription NOTIFY inscriptionChanged)
    Q_PROPERTY(QString last_connexion READ last_connexion WRITE setLast_connexion NOTIFY
            last_connexionChanged)
    Q_PROPERTY(QString maj READ maj WRITE setMaj NOTIFY majChanged)
    Q_PROPERTY(QString year READ year WRITE setYear NOTIFY yearChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString origine READ origine WRITE setOrigine NOTIFY origineChanged)
    Q_PROPERTY(QString religion READ religion WRITE setReligion NOTIFY religionChanged)
    Q_PROPERTY(QString cheveux READ cheveux WRITE setCheveux NOTIFY cheveuxChanged)
    Q_PROPERTY(QString yeux READ yeux WRITE setYeux NOTIFY yeuxChanged)
    Q_PROPERTY(QString taille READ taille WRITE setTaille NOTIFY tailleChanged)
    Q_PROPERTY(QString poids READ poids WRITE setPoids NOTIFY poidsChanged)
    Q_PROPERTY(QString fumeur READ fumeur WRITE setFumeur NOTIFY fumeurChanged)
    Q_PROPERTY(QString sportif READ sportif WRITE setSportif NOTIFY sportifChanged)
    Q_PROPERTY(QString interet READ interet WRITE setInteret NOTIFY interetChanged)
    Q_PROPERTY(
        QString matrimoniale READ matrimoniale WRITE setMatrimoniale NOTIFY matrimonialeChanged)
    Q_PROPERTY(QString enfants READ enfants WRITE setEnfants NOTIFY enfantsChanged)
    Q_PROPERTY(QString profession READ profession WRITE setProfession NOTIFY professionChanged)
    Q_PROPERTY(QString telephone READ telephone WRITE setTelephone NOTIFY telephoneChanged)
    Q_PROPERTY(QString messageprecedent READ messageprecedent WRITE setMessageprecedent NOTIFY
            messageprecedentChanged)

public:
    // Created on the first call and never deleted, so the reference stays valid until the program
    // ends.
    static sessionpseudo &instance();
    // The QML engine gets its singleton here. It is the same object as instance(), marked as owned
    // by C++ so that the engine does not delete it.
    static sessionpseudo *create(QQmlEngine *, QJSEngine *);

    /// The member-record keys, in order.
    static const QStringList &memberKeys();
    /// Sets the member fields from the keys of the same names; a number becomes its decimal
    /// text, a missing key leaves its field with no value, messageprecedent is not touched.
    void copyMemberRecord(const QJsonObject &record);
    /// Opens the member's session from the member record that sign-in, registration or a
    /// profile change returns: copies it and hands its token to the transport. False for an
    /// empty object (an unreadable answer), which signs nobody in.
    bool ouvrirSession(const QJsonObject &record);
    /// Photo path parts from indice: "305" gives "03" and "05", "7" gives "00" and "07".
    static QStringList photoPathParts(const QString &indice);
    /// Every field back to the empty text (tests).
    void clear();

    // Like the other getters, this returns a null text until a value is set, and again after
    // copying a record that lacks the key. The number MemberRecord::index gives must be the key's
    // position in MemberRecord::keys, since copyMemberRecord() stores by position.
    QString pseudo() const { return m_fields[MemberRecord::index("pseudo")]; }
    // Like the other setters, this changes only the copy in memory and signals only if the value
    // differs. Writing back the same text from a slot or a binding therefore ends there instead of
    // looping.
    void setPseudo(const QString &value) { assign(MemberRecord::index("pseudo"), value); }
    // Kept as text, the form photoPathParts() takes; the padding happens there, so the value here
    // stays as it was received.
    QString indice() const { return m_fields[MemberRecord::index("indice")]; }
    void setIndice(const QString &value) { assign(MemberRecord::index("indice"), value); }
    QString genre() const { return m_fields[MemberRecord::index("genre")]; }
    void setGenre(const QString &value) { assign(MemberRecord::index("genre"), value); }
    // A reader of several fields should know that copyMemberRecord() assigns them one by one in
    // key order: a slot run by one field's signal can still see the old values of the fields that
    // come later.
    QString cherche() const { return m_fields[MemberRecord::index("cherche")]; }
    void setCherche(const QString &value) { assign(MemberRecord::index("cherche"), value); }
    QString mail() const { return m_fields[MemberRecord::index("mail")]; }
    void setMail(const QString &value) { assign(MemberRecord::index("mail"), value); }
    // Flags are held as text like everything else here, so compare with a text. A null or an empty
    // value must be handled apart from the expected ones.
    QString refusreceptionmail() const
    {
        return m_fields[MemberRecord::index("refusreceptionmail")];
    }
    // The key is spelled out once in the getter and once in the setter; both must name the same
    // one, or a write would land in another field and emit that field's signal.
    void setRefusreceptionmail(const QString &value)
    {
        assign(MemberRecord::index("refusreceptionmail"), value);
    }
    QString codemail() const { return m_fields[MemberRecord::index("codemail")]; }
    void setCodemail(const QString &value) { assign(MemberRecord::index("codemail"), value); }
    // A field of its own, separate from indice: setting either leaves the other unchanged.
    QString indicelocalisation() const
    {
        return m_fields[MemberRecord::index("indicelocalisation")];
    }
    void setIndicelocalisation(const QString &value)
    {
        assign(MemberRecord::index("indicelocalisation"), value);
    }
    // The underscore is part of the key. assign() finds the signal by looking up a property with
    // exactly the key's name, so a property renamed to another style would still store its value
    // but no longer notify.
    QString code_pays() const { return m_fields[MemberRecord::index("code_pays")]; }
    void setCode_pays(const QString &value) { assign(MemberRecord::index("code_pays"), value); }
    QString code_region() const { return m_fields[MemberRecord::index("code_region")]; }
    void setCode_region(const QString &value) { assign(MemberRecord::index("code_region"), value); }
    // Independent of the photomembre fields below: nothing in this class derives one from the
    // other.
    QString photo() const { return m_fields[MemberRecord::index("photo")]; }
    void setPhoto(const QString &value) { assign(MemberRecord::index("photo"), value); }
    QString validation_inscription() const
    {
        return m_fields[MemberRecord::index("validation_inscription")];
    }
    void setValidation_inscription(const QString &value)
    {
        // The value is stored as given, with no check of its content; callers must pass the same
        // texts that the member record uses.
        assign(MemberRecord::index("validation_inscription"), value);
    }
    QString valide() const { return m_fields[MemberRecord::index("valide")]; }
    void setValide(const QString &value) { assign(MemberRecord::index("valide"), value); }
    // The fields ending in a to d come in pairs, a photomembre and an indphoto with the same
    // letter. The class does not tie them together, so code that changes one half must set the
    // other itself.
    QString photomembrea() const { return m_fields[MemberRecord::index("photomembrea")]; }
    void setPhotomembrea(const QString &value)
    {
        // Signals photomembreaChanged only. A slot that also reads indphotoa sees its old value if
        // that half is set afterwards.
        assign(MemberRecord::index("photomembrea"), value);
    }
    QString indphotoa() const { return m_fields[MemberRecord::index("indphotoa")]; }
    void setIndphotoa(const QString &value) { assign(MemberRecord::index("indphotoa"), value); }
    QString photomembreb() const { return m_fields[MemberRecord::index("photomembreb")]; }
    void setPhotomembreb(const QString &value)
    {
        assign(MemberRecord::index("photomembreb"), value);
    }
    QString indphotob() const { return m_fields[MemberRecord::index("indphotob")]; }
    void setIndphotob(const QString &value) { assign(MemberRecord::index("indphotob"), value); }
    QString photomembrec() const { return m_fields[MemberRecord::index("photomembrec")]; }
    void setPhotomembrec(const QString &value)
    {
        assign(MemberRecord::index("photomembrec"), value);
    }
    QString indphotoc() const { return m_fields[MemberRecord::index("indphotoc")]; }
    void setIndphotoc(const QString &value) { assign(MemberRecord::index("indphotoc"), value); }
    QString photomembred() const { return m_fields[MemberRecord::index("photomembred")]; }
    void setPhotomembred(const QString &value)
    {
        assign(MemberRecord::index("photomembred"), value);
    }
    QString indphotod() const { return m_fields[MemberRecord::index("indphotod")]; }
    void setIndphotod(const QString &value) { assign(MemberRecord::index("indphotod"), value); }
    QString inscription() const { return m_fields[MemberRecord::index("inscription")]; }
    void setInscription(const QString &value) { assign(MemberRecord::index("inscription"), value); }
    // The text is kept as received; nothing here parses it or turns it into a date.
    QString last_connexion() const { return m_fields[MemberRecord::index("last_connexion")]; }
    void setLast_connexion(const QString &value)
    {
        assign(MemberRecord::index("last_connexion"), value);
    }
    QString maj() const { return m_fields[MemberRecord::index("maj")]; }
    void setMaj(const QString &value) { assign(MemberRecord::index("maj"), value); }
    // A number in the record becomes its decimal text, so 1980 is read here as "1980". Convert it
    // before calculating or comparing by size, since texts compare character by character: "9"
    // sorts after "10".
    QString year() const { return m_fields[MemberRecord::index("year")]; }
    void setYear(const QString &value) { assign(MemberRecord::index("year"), value); }
    QString description() const { return m_fields[MemberRecord::index("description")]; }
    // Nothing is trimmed or shortened here, so any limit on the text has to be applied before the
    // call.
    void setDescription(const QString &value) { assign(MemberRecord::index("description"), value); }
    QString origine() const { return m_fields[MemberRecord::index("origine")]; }
    void setOrigine(const QString &value) { assign(MemberRecord::index("origine"), value); }
    QString religion() const { return m_fields[MemberRecord::index("religion")]; }
    void setReligion(const QString &value) { assign(MemberRecord::index("religion"), value); }
    QString cheveux() const { return m_fields[MemberRecord::index("cheveux")]; }
    void setCheveux(const QString &value) { assign(MemberRecord::index("cheveux"), value); }
    QString yeux() const { return m_fields[MemberRecord::index("yeux")]; }
    void setYeux(const QString &value) { assign(MemberRecord::index("yeux"), value); }
    // A conversion with toInt() gives 0 for a null or empty text, so test for a missing value
    // first if 0 must not stand for it.
    QString taille() const { return m_fields[MemberRecord::index("taille")]; }
    void setTaille(const QString &value) { assign(MemberRecord::index("taille"), value); }
    QString poids() const { return m_fields[MemberRecord::index("poids")]; }
    void setPoids(const QString &value) { assign(MemberRecord::index("poids"), value); }
    QString fumeur() const { return m_fields[MemberRecord::index("fumeur")]; }
    void setFumeur(const QString &value) { assign(MemberRecord::index("fumeur"), value); }
    QString sportif() const { return m_fields[MemberRecord::index("sportif")]; }
    void setSportif(const QString &value) { assign(MemberRecord::index("sportif"), value); }
    QString interet() const { return m_fields[MemberRecord::index("interet")]; }
    void setInteret(const QString &value) { assign(MemberRecord::index("interet"), value); }
    QString matrimoniale() const { return m_fields[MemberRecord::index("matrimoniale")]; }
    void setMatrimoniale(const QString &value)
    {
        // assign() stores before it signals, so a slot on this or any other field's signal already
        // reads the new value of that field.
        assign(MemberRecord::index("matrimoniale"), value);
    }
    QString enfants() const { return m_fields[MemberRecord::index("enfants")]; }
    void setEnfants(const QString &value) { assign(MemberRecord::index("enfants"), value); }
    QString profession() const { return m_fields[MemberRecord::index("profession")]; }
    void setProfession(const QString &value) { assign(MemberRecord::index("profession"), value); }
    QString telephone() const { return m_fields[MemberRecord::index("telephone")]; }
    void setTelephone(const QString &value) { assign(MemberRecord::index("telephone"), value); }
    // Uses the fixed position rather than a lookup by name, because this field is not among the
    // member keys.
    QString messageprecedent() const { return m_fields[MessageprecedentField]; }
    // Signals like a member field, but the value outlasts copyMemberRecord() and ouvrirSession():
    // only this setter or clear() replaces it.
    void setMessageprecedent(const QString &value) { assign(MessageprecedentField, value); }

Q_SIGNALS:
    // No code emits these signals by name: assign() invokes them through the NOTIFY entry of the
    // matching property. A search for an emit finds nothing, yet removing a signal or its NOTIFY
    // would break updates. They carry no value, so a slot reads the property.
    void pseudoChanged();
    void indiceChanged();
    void genreChanged();
    void chercheChanged();
    void mailChanged();
    void refusreceptionmailChanged();
    void codemailChanged();
    void indicelocalisationChanged();
    void code_paysChanged();
    void code_regionChanged();
    void photoChanged();
    void validation_inscriptionChanged();
    void valideChanged();
    void photomembreaChanged();
    void indphotoaChanged();
    void photomembrebChanged();
    void indphotobChanged();
    void photomembrecChanged();
    void indphotocChanged();
    void photomembredChanged();
    void indphotodChanged();
    void inscriptionChanged();
    void last_connexionChanged();
    void majChanged();
    void yearChanged();
    void descriptionChanged();
    void origineChanged();
    void religionChanged();
    void cheveuxChanged();
    void yeuxChanged();
    void tailleChanged();
    void poidsChanged();
    void fumeurChanged();
    void sportifChanged();
    void interetChanged();
    void matrimonialeChanged();
    void enfantsChanged();
    void professionChanged();
    void telephoneChanged();
    // Reached through the name that assign() adds after the member keys in its list of signals;
    // that place must stay equal to MessageprecedentField.
    void messageprecedentChanged();

private:
    // One past the last member key: with 3 keys at positions 0 to 2, this would be 3 and the array
    // would have 4 entries. It follows the key list when that grows, and must be declared before
    // m_fields, whose size uses it.
    static constexpr std::size_t MessageprecedentField = MemberRecord::keys.size();

    // Private, so that other code cannot make a second record beside the one from instance().
    sessionpseudo() = default;
    // The index must be at most MessageprecedentField; it is used on the array without a check.
    void assign(std::size_t index, const QString &value);
    // Member values in the order of MemberRecord::keys, then messageprecedent. They start out
    // null, and assign() is the only place that writes them, which keeps values and signals in
    // step.
    QString m_fields[MessageprecedentField + 1];
};
