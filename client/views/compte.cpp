/*
 * Runs the member's account operations and turns each answer or failure into a French alert.
 * Changing the password, signing out everywhere, exporting the data and deleting the account all
 * pass through commence(), which lets one run at a time, and then ask() with one handler for the
 * answer and one for the failure. The two that end the session put a question through confirmer()
 * first and finish in sessionTerminee(). Unblocking a member stays outside this path: it is sent
 * directly and works even while another operation is under way.
 */
#include "compte.h"

#include "accountmessages.h"
#include "app/environment.h"
#include "app/ops/account.h"
#include "app/ops/safety.h"
#include "app/screenstack.h"
#include "app/sessiontransport.h"
#include "popup/alert.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;
namespace msg = accountmessages;

namespace {

QString exportFailure(const Failure &failure)
{
    if (failure.kind == Failure::Unsaved)
        return u"Le fichier n'a pas pu être enregistré à cet endroit. Choisissez un autre "
               "emplacement."_s;
    if (failure.kind == Failure::Malformed)
        return u"Vos données dépassent la taille que l'application peut enregistrer."_s;
    // Tested before the shared messages, which would not tell the member how long to wait.
    if (failure == Failure::refused(429))
        return u"Vous avez déjà demandé vos données il y a peu. Réessayez dans une heure."_s;
    return msg::failure(failure, u"Vos données n'ont pas été enregistrées."_s);
}

} // namespace

void compte::created()
{
    startHeartbeat();
    poll(ops::bloques(), [this](const ops::BlockedMembers &answer) { recupbloques(answer); });
}

// Replaces the whole list, both on opening and after an unblocking, so a member the server still
// counts as blocked shows up again.
void compte::recupbloques(const ops::BlockedMembers &answer)
{
    m_bloques.clear();
    for (const ops::BlockedMember &member : answer.members)
        m_bloques.append(member.pseudo);
    Q_EMIT bloquesChanged();
}

void compte::debloquer(const QString &pseudo)
{
    // The name leaves the list at the first tap, so a second tap on the same member stops here and
    // sends nothing.
    if (!isLive() || !m_bloques.contains(pseudo))
        return;
    send(ops::debloquer(pseudo));
    // Shown at once; the list is read again once the write has settled.
    m_bloques.removeAll(pseudo);
    Q_EMIT bloquesChanged();
    // A read that overtook the write could still hold the member and put the name back on screen.
    afterWrites([this] {
        poll(ops::bloques(), [this](const ops::BlockedMembers &answer) { recupbloques(answer); });
    });
}

void compte::retouraumenu()
{
    ScreenStack::instance().back();
}

// Call it right before ask(), and give up when it returns false. A refusal leaves m_travail alone,
// so the label of the running operation stays; no signal is emitted here, as travail is notified
// through busyChanged.
bool compte::commence(const QString &travail)
{
    if (!isLive() || isBusy())
        return false;
    m_travail = travail;
    return true;
}

void compte::confirmer(const QString &question, std::function<void()> then)
{
    Alert *popup = Alert::show(this, question, u"Attention"_s, false);
    popup->setWidth(200);
    // Only "oui" is connected, so any other way out of the question runs nothing. With this as
    // context, the connection goes when the screen is destroyed.
    connect(popup, &Alert::oui, this, [popup, then = std::move(then)] {
        popup->titleWindowClosed(); // the answer is taken: the question goes
        then();
    });
}

// Only the first problem is shown: with no current password and two new ones that differ, the
// member reads about the current one alone. Nothing is sent until every check passes.
void compte::changermotdepasse()
{
    QString failure = m_ancien.isEmpty() ? u"Indiquez votre mot de passe actuel"_s : QString();
    if (failure.isEmpty())
        failure = msg::newPasswordFailure(m_nouveau, m_confirmation);
    if (!failure.isEmpty()) {
        alert(failure);
        return;
    }
    if (!commence(u"Changement du mot de passe…"_s))
        return;
    ask(
        ops::changermotdepasse(m_ancien, m_nouveau),
        [this](const ops::AccountAnswer &answer) { motdepassechange(answer); },
        [this](const Failure &failure) {
            alert(msg::failure(failure, u"Votre mot de passe n'a pas été changé."_s,
                u"Votre mot de passe a peut-être été changé."_s));
        });
}

void compte::motdepassechange(const ops::AccountAnswer &answer)
{
    switch (answer.outcome) {
    case ops::AccountAnswer::Done:
        m_ancien.clear();
        m_nouveau.clear();
        m_confirmation.clear();
        // Assigning the members directly does not notify their MEMBER properties, so the fields
        // would keep showing the old text without this signal.
        Q_EMIT entriesChanged();
        alert(u"Votre mot de passe a été changé. Vos autres appareils ont été déconnectés."_s);
        return;
    case ops::AccountAnswer::WrongPassword:
        alert(u"Votre mot de passe actuel est incorrect."_s);
        return;
    case ops::AccountAnswer::RefusedNewPassword:
        alert(msg::refusedNewPassword());
        return;
    default:
        alert(msg::unknownAnswer());
    }
}

void compte::deconnexionpartout()
{
    // Checked before the question so that none opens during another operation; commence() checks
    // again on "oui", since the state may have changed while the question was open.
    if (!isLive() || isBusy())
        return;
    confirmer(
        u"Voulez-vous vraiment vous déconnecter de tous vos appareils, celui-ci compris\u00a0?"_s,
        [this] {
            if (!commence(u"Déconnexion de tous vos appareils…"_s))
                return;
            ask(
                ops::deconnexionpartout(),
                [this](const ops::AccountAnswer &answer) {
                    if (answer.outcome == ops::AccountAnswer::Done)
                        sessionTerminee(u"Vous avez été déconnecté de tous vos appareils."_s);
                    else
                        alert(msg::unknownAnswer());
                },
                [this](const Failure &failure) {
                    alert(msg::failure(failure, u"Vos appareils restent connectés."_s,
                        u"Vos appareils ont peut-être été déconnectés."_s));
                });
        });
}

QUrl compte::dossierExport() const
{
    // A save dialog opened on a folder that does not exist would save nowhere.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // isDir() is also false for an empty path, so a system that reports no downloads folder gets
    // the home folder too.
    return QUrl::fromLocalFile(QFileInfo(downloads).isDir() ? downloads : QDir::homePath());
}

QString compte::nomExport() const
{
    return ops::exportFileName();
}

// Claims nothing yet: the view answers the signal with its save dialog, and the operation starts
// only when enregistrerdonnees() receives the chosen file.
void compte::exportdonnees()
{
    if (isLive() && !isBusy())
        Q_EMIT destinationDemandee();
}

void compte::enregistrerdonnees(const QString &file)
{
    const QUrl url(file);
    const QString path = url.isLocalFile() ? url.toLocalFile() : file;
    if (path.isEmpty() || !commence(u"Préparation et téléchargement de vos données…"_s))
        return;
    ask(
        ops::exportdonnees(path),
        [this, path](const ops::SavedFile &) {
            alert(u"Vos données ont été enregistrées dans %1"_s.arg(path));
        },
        [this](const Failure &failure) { alert(exportFailure(failure)); });
}

void compte::supprimercompte()
{
    if (!isLive() || isBusy())
        return;
    // The missing password is reported before the question, so the member does not confirm a
    // deletion that cannot be sent.
    if (m_passeSuppression.isEmpty()) {
        alert(u"Indiquez votre mot de passe pour confirmer la suppression"_s);
        return;
    }
    confirmer(u"Voulez-vous vraiment supprimer votre compte\u00a0? Votre profil, vos photos et vos "
              "messages seront effacés définitivement."_s,
        [this] {
            if (!commence(u"Suppression de votre compte…"_s))
                return;
            ask(
                ops::supprimercompte(m_passeSuppression),
                [this](const ops::AccountAnswer &answer) { comptesupprime(answer); },
                [this](const Failure &failure) {
                    alert(msg::failure(failure, u"Votre compte n'a pas été supprimé."_s,
                        u"Votre compte a peut-être été supprimé."_s));
                });
        });
}

void compte::comptesupprime(const ops::AccountAnswer &answer)
{
    if (answer.outcome == ops::AccountAnswer::Done)
        sessionTerminee(u"Votre compte a été supprimé. Au revoir\u00a0!"_s);
    else if (answer.outcome == ops::AccountAnswer::WrongPassword)
        alert(u"Mot de passe incorrect. Votre compte n'a pas été supprimé."_s);
    else
        alert(msg::unknownAnswer());
}

// Reached only on a Done answer; after any other outcome the token stays and the session goes on.
void compte::sessionTerminee(const QString &notice)
{
    // The server has revoked the token already; nothing more goes with it.
    Environment::instance().transport().setToken({});
    SessionTransport::endSession(notice);
}
