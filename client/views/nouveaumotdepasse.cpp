/*
 * Checks the code and the two typed passwords locally, then sends them with the account identifier
 * found in this screen's data. The answer goes to resultat, which ends the session on success and
 * otherwise shows a message and leaves the entries in place for another try. A failed request
 * shows a message too.
 */
#include "nouveaumotdepasse.h"

#include "accountmessages.h"
#include "app/ops/account.h"
#include "app/ops/wire.h"
#include "app/screenstack.h"
#include "app/sessiontransport.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString nouveaumotdepasse::identifiant() const
{
    return m_data.value(wire::identifiant).toString();
}

void nouveaumotdepasse::valider()
{
    // The trimmed code must match as a whole: 123456 passes, 1234567 and 12a456 do not.
    static const QRegularExpression sixDigits(QRegularExpression::anchoredPattern(u"[0-9]{6}"_s));
    const QString code = m_code.trimmed();
    // The code is judged first, so the password pair is looked at only once the code has its six
    // digits, and one message shows at a time.
    QString failure = sixDigits.match(code).hasMatch()
        ? accountmessages::newPasswordFailure(m_nouveau, m_confirmation)
        : u"Le code reçu par e-mail contient six chiffres"_s;
    if (!failure.isEmpty()) {
        alert(failure);
        return;
    }
    if (isBusy())
        return;
    ask(
        ops::nouveaumotdepasse(identifiant(), code, m_nouveau),
        [this](const ops::AccountAnswer &answer) { resultat(answer); },
        [this](const Failure &failure) {
            alert(accountmessages::failure(failure, u"Votre mot de passe n'a pas été changé."_s,
                u"Votre mot de passe a peut-être été changé."_s));
        });
}

void nouveaumotdepasse::resultat(const ops::AccountAnswer &answer)
{
    switch (answer.outcome) {
    case ops::AccountAnswer::Done:
        SessionTransport::endSession(
            u"Votre mot de passe a été changé. Connectez-vous avec le nouveau."_s);
        return;
    case ops::AccountAnswer::WrongCode:
        alert(u"Ce code est incorrect ou n'est plus valable. Vérifiez-le, ou demandez un nouveau "
              "code."_s);
        return;
    case ops::AccountAnswer::RefusedNewPassword:
        alert(accountmessages::refusedNewPassword());
        return;
    default:
        alert(accountmessages::unknownAnswer());
    }
}

void nouveaumotdepasse::nouveaucode()
{
    ScreenStack::instance().back();
}
