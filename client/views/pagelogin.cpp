/*
 * Sends the pseudonym and password as typed and turns the answer into either a session and the
 * next screen or a notice on the form. Refusals come by two paths, a refused answer and an HTTP
 * 429 failure, and both end in refuse, which sets what the view reads through state and avis. The
 * refused state is not reset here, so the notice stays through later attempts.
 */
#include "pagelogin.h"

#include "app/environment.h"
#include "app/ops/signin.h"
#include "app/ops/wire.h"
#include "app/screens.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

QString pagelogin::titre() const
{
    return Environment::instance().settings().siteName;
}

void pagelogin::validation()
{
    ask(
        ops::loginpseudo(m_pseudo, m_passe),
        [this](const ops::SignIn &answer) { resultatrequete(answer); },
        [this](const Failure &failure) {
            // Too many attempts: without a word the button would seem to do nothing.
            if (failure.kind == Failure::Refused && failure.httpStatus == 429)
                refuse(Refusal::TooManyAttempts);
        });
}

void pagelogin::pagedelog()
{
    open(screens::inscription);
}

void pagelogin::motdepasseoublie()
{
    open(screens::motdepasseoublie, { { wire::identifiant, m_pseudo } });
}

void pagelogin::resultatrequete(const ops::SignIn &answer)
{
    if (answer.refused)
        return refuse(answer.suspended ? Refusal::Suspended : Refusal::WrongEntries);
    if (sessionpseudo::instance().ouvrirSession(answer.record))
        open(screens::login);
}

void pagelogin::refuse(Refusal refusal)
{
    // The state alone is not enough to compare: going from wrong entries to too many attempts
    // keeps the state but changes avis, so the signal must still go out.
    if (m_state == "vgrouppseudoinvalid"_L1 && m_refusal == refusal)
        return;
    m_state = u"vgrouppseudoinvalid"_s;
    m_refusal = refusal;
    Q_EMIT stateChanged();
}

QString pagelogin::avis() const
{
    switch (m_refusal) {
    case Refusal::TooManyAttempts:
        return u"Trop de tentatives de connexion. Patientez quelques minutes avant de réessayer."_s;
    case Refusal::Suspended:
        return u"Votre compte est suspendu."_s;
    case Refusal::WrongEntries:
        // Shares the text after the switch, which avis also gives before any refusal.
        break;
    }
    return u"Pseudo ou mot de passe incorrect. Vérifiez-les et réessayez."_s;
}
