/*
 * Chooses the French sentence shown when an account request fails or a new password is not
 * acceptable. failure() goes by the kind of failure and the HTTP status, then adds the caller's
 * own ending; newPasswordFailure() returns an empty string when both entries pass.
 */
#include "accountmessages.h"

#include "app/transport.h"
#include "app/transportsecurity.h"
#include "passwordrule.h"

using namespace Qt::StringLiterals;

namespace accountmessages {

QString failure(const Failure &failure, const QString &undone, const QString &unsure)
{
    // After a deadline or an abort the outcome is unknown, so the caller's unsure text replaces
    // undone. If unsure is empty, the last general message is used.
    const bool lost = failure.kind == Failure::Deadline || failure.kind == Failure::Aborted;
    if (lost && !unsure.isEmpty())
        return u"Le service n'a pas répondu à temps. "_s + unsure;
    QString message;
    // Must come before the general Refused branch, which would otherwise take 429 too.
    if (failure.kind == Failure::Refused && failure.httpStatus == 429)
        message
            = u"Trop de demandes pour le moment. Patientez quelques minutes avant de réessayer."_s;
    else if (failure.kind == Failure::Insecure)
        message = failure.cleartext ? transportsecurity::cleartextNotice()
                                    : transportsecurity::insecureNotice();
    else if (failure.kind == Failure::Refused)
        message = u"Le service a rencontré un problème. Réessayez plus tard."_s;
    else
        message = u"Le service ne répond pas. Vérifiez votre connexion et réessayez."_s;
    return undone.isEmpty() ? message : message + u' ' + undone;
}

QString newPasswordFailure(const QString &nouveau, const QString &confirmation)
{
    // The rule comes first: two identical entries that break it still fail.
    if (QString rule = passwordFailure(nouveau); !rule.isEmpty())
        return rule;
    if (nouveau != confirmation)
        return u"Les deux saisies du nouveau mot de passe ne sont pas identiques"_s;
    return {};
}

QString refusedNewPassword()
{
    return u"Le nouveau mot de passe n'est pas accepté\u00a0: lettres sans accent ou chiffres "
           "uniquement."_s;
}

QString unknownAnswer()
{
    return u"Le service a répondu de façon inattendue. Réessayez plus tard."_s;
}

} // namespace accountmessages
