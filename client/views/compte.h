#pragma once

#include "app/screen.h"

#include <QUrl>

namespace ops {
struct BlockedMembers;
struct AccountAnswer;
} // namespace ops

/// The account screen: the member's own details, his password, his sessions, his data and the
/// end of his account, the members he blocks with a way to unblock each, and the way back to
/// the menu. A failed operation keeps the entries and says why in French.
class compte : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Compte)
    Q_PROPERTY(QStringList bloques READ bloques NOTIFY bloquesChanged)
    Q_PROPERTY(QString ancien MEMBER m_ancien NOTIFY entriesChanged)
    Q_PROPERTY(QString nouveau MEMBER m_nouveau NOTIFY entriesChanged)
    Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY entriesChanged)
    /// The password asked again before the account is deleted.
    Q_PROPERTY(QString passeSuppression MEMBER m_passeSuppression NOTIFY entriesChanged)
    /// What the screen waits for, shown while busy.
    Q_PROPERTY(QString travail READ travail NOTIFY busyChanged)
    /// Where the save dialog of the export starts (the downloads folder, else home), and the
    /// file name it offers.
    Q_PROPERTY(QUrl dossierExport READ dossierExport CONSTANT)
    Q_PROPERTY(QString nomExport READ nomExport CONSTANT)

public:
    using Screen::Screen;

    QStringList bloques() const { return m_bloques; }
    QString travail() const { return m_travail; }
    QUrl dossierExport() const;
    QString nomExport() const;

    /// The back button: stops the heartbeat, then goes back to the menu below.
    Q_INVOKABLE void retouraumenu();
    /// "Débloquer" beside a blocked member.
    Q_INVOKABLE void debloquer(const QString &pseudo);
    /// Checks the entries as registration does, then asks the server.
    Q_INVOKABLE void changermotdepasse();
    /// Asks first, then signs out every device, this one too.
    Q_INVOKABLE void deconnexionpartout();
    /// Asks the view for the file to save the member's data in (destinationDemandee).
    Q_INVOKABLE void exportdonnees();
    /// The file chosen in the save dialog, as a local path or a file: URL.
    Q_INVOKABLE void enregistrerdonnees(const QString &file);
    /// Asks first, then deletes the account with the password typed again.
    Q_INVOKABLE void supprimercompte();

Q_SIGNALS:
    void bloquesChanged();
    void entriesChanged();
    void destinationDemandee();

protected:
    void created() override;

private:
    void recupbloques(const ops::BlockedMembers &answer);
    void motdepassechange(const ops::AccountAnswer &answer);
    void comptesupprime(const ops::AccountAnswer &answer);
    void sessionTerminee(const QString &notice);
    /// A yes/no question; then runs only on "oui", while the screen lives.
    void confirmer(const QString &question, std::function<void()> then);
    bool commence(const QString &travail);

    QStringList m_bloques;
    QString m_ancien;
    QString m_nouveau;
    QString m_confirmation;
    QString m_passeSuppression;
    QString m_travail;
};
