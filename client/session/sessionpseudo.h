#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

class QJsonObject;

/// The signed-in member's record: one for the whole run, held in memory only. The first 39
/// fields are the member record that sign-in and registration return; messageprecedent carries
/// the live message being answered.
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
    static sessionpseudo &instance();
    static sessionpseudo *create(QQmlEngine *, QJSEngine *);

    /// The 39 member-record keys, in order.
    static const QStringList &memberKeys();
    /// Sets the 39 member fields from the keys of the same names; a number becomes its decimal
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

    QString pseudo() const { return m_fields[0]; }
    void setPseudo(const QString &value) { assign(0, value); }
    QString indice() const { return m_fields[1]; }
    void setIndice(const QString &value) { assign(1, value); }
    QString genre() const { return m_fields[2]; }
    void setGenre(const QString &value) { assign(2, value); }
    QString cherche() const { return m_fields[3]; }
    void setCherche(const QString &value) { assign(3, value); }
    QString mail() const { return m_fields[4]; }
    void setMail(const QString &value) { assign(4, value); }
    QString refusreceptionmail() const { return m_fields[5]; }
    void setRefusreceptionmail(const QString &value) { assign(5, value); }
    QString codemail() const { return m_fields[6]; }
    void setCodemail(const QString &value) { assign(6, value); }
    QString indicelocalisation() const { return m_fields[7]; }
    void setIndicelocalisation(const QString &value) { assign(7, value); }
    QString code_pays() const { return m_fields[8]; }
    void setCode_pays(const QString &value) { assign(8, value); }
    QString code_region() const { return m_fields[9]; }
    void setCode_region(const QString &value) { assign(9, value); }
    QString photo() const { return m_fields[10]; }
    void setPhoto(const QString &value) { assign(10, value); }
    QString validation_inscription() const { return m_fields[11]; }
    void setValidation_inscription(const QString &value) { assign(11, value); }
    QString valide() const { return m_fields[12]; }
    void setValide(const QString &value) { assign(12, value); }
    QString photomembrea() const { return m_fields[13]; }
    void setPhotomembrea(const QString &value) { assign(13, value); }
    QString indphotoa() const { return m_fields[14]; }
    void setIndphotoa(const QString &value) { assign(14, value); }
    QString photomembreb() const { return m_fields[15]; }
    void setPhotomembreb(const QString &value) { assign(15, value); }
    QString indphotob() const { return m_fields[16]; }
    void setIndphotob(const QString &value) { assign(16, value); }
    QString photomembrec() const { return m_fields[17]; }
    void setPhotomembrec(const QString &value) { assign(17, value); }
    QString indphotoc() const { return m_fields[18]; }
    void setIndphotoc(const QString &value) { assign(18, value); }
    QString photomembred() const { return m_fields[19]; }
    void setPhotomembred(const QString &value) { assign(19, value); }
    QString indphotod() const { return m_fields[20]; }
    void setIndphotod(const QString &value) { assign(20, value); }
    QString inscription() const { return m_fields[21]; }
    void setInscription(const QString &value) { assign(21, value); }
    QString last_connexion() const { return m_fields[22]; }
    void setLast_connexion(const QString &value) { assign(22, value); }
    QString maj() const { return m_fields[23]; }
    void setMaj(const QString &value) { assign(23, value); }
    QString year() const { return m_fields[24]; }
    void setYear(const QString &value) { assign(24, value); }
    QString description() const { return m_fields[25]; }
    void setDescription(const QString &value) { assign(25, value); }
    QString origine() const { return m_fields[26]; }
    void setOrigine(const QString &value) { assign(26, value); }
    QString religion() const { return m_fields[27]; }
    void setReligion(const QString &value) { assign(27, value); }
    QString cheveux() const { return m_fields[28]; }
    void setCheveux(const QString &value) { assign(28, value); }
    QString yeux() const { return m_fields[29]; }
    void setYeux(const QString &value) { assign(29, value); }
    QString taille() const { return m_fields[30]; }
    void setTaille(const QString &value) { assign(30, value); }
    QString poids() const { return m_fields[31]; }
    void setPoids(const QString &value) { assign(31, value); }
    QString fumeur() const { return m_fields[32]; }
    void setFumeur(const QString &value) { assign(32, value); }
    QString sportif() const { return m_fields[33]; }
    void setSportif(const QString &value) { assign(33, value); }
    QString interet() const { return m_fields[34]; }
    void setInteret(const QString &value) { assign(34, value); }
    QString matrimoniale() const { return m_fields[35]; }
    void setMatrimoniale(const QString &value) { assign(35, value); }
    QString enfants() const { return m_fields[36]; }
    void setEnfants(const QString &value) { assign(36, value); }
    QString profession() const { return m_fields[37]; }
    void setProfession(const QString &value) { assign(37, value); }
    QString telephone() const { return m_fields[38]; }
    void setTelephone(const QString &value) { assign(38, value); }
    QString messageprecedent() const { return m_fields[39]; }
    void setMessageprecedent(const QString &value) { assign(39, value); }

Q_SIGNALS:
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
    void messageprecedentChanged();

private:
    sessionpseudo() = default;
    void assign(int index, const QString &value);
    QString m_fields[40];
};
