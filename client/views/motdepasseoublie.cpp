/*
 * Sends the typed pseudonym or e-mail address to the service, and opens the code screen on a Done
 * answer. An empty entry or a busy screen sends nothing. Other outcomes and failures only show a
 * message.
 */
#include "motdepasseoublie.h"

#include "accountmessages.h"
#include "app/ops/account.h"
#include "app/ops/wire.h"
#include "app/screens.h"
#include "app/screenstack.h"

using namespace Qt::StringLiterals;

void motdepasseoublie::created()
{
    // Back from the code screen: the same account again.
    m_identifiant = m_data.value(wire::identifiant).toString();
    Q_EMIT entriesChanged();
}

void motdepasseoublie::envoyer()
{
    const QString identifiant = m_identifiant.trimmed();
    if (identifiant.isEmpty()) {
        alert(u"Indiquez votre pseudo ou votre adresse e-mail"_s);
        return;
    }
    if (isBusy())
        return;
    ask(
        ops::motdepasseoublie(identifiant),
        [this, identifiant](const ops::AccountAnswer &answer) {
            if (answer.outcome != ops::AccountAnswer::Done)
                return void(alert(accountmessages::unknownAnswer()));
            // Passes on the text captured at the press, as the field may have been edited while
            // the answer was awaited.
            open(screens::nouveaumotdepasse, { { wire::identifiant, identifiant } });
        },
        [this](const Failure &failure) {
            // A lost answer does not prove that no code went out, hence the second wording.
            alert(accountmessages::failure(failure, u"Aucun code n'a été envoyé."_s,
                u"Un code vous a peut-être été envoyé."_s));
        });
}

void motdepasseoublie::retour()
{
    ScreenStack::instance().back();
}
