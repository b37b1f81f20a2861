/*
 * Tests a password's characters, then its emptiness, and returns the first message that applies.
 */
#include "passwordrule.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString passwordFailure(const QString &passe)
{
    static const QRegularExpression lettersOrDigits(
        QRegularExpression::anchoredPattern(u"[A-Za-z0-9]*"_s));
    // The * lets the empty text match, so it reaches its own message below.
    if (!lettersOrDigits.match(passe).hasMatch())
        return u"Votre passe ne doit contenir que des lettres sans accent ou des chiffres "_s;
    if (passe.isEmpty())
        return u"Votre mot de passe est vide"_s;
    return {};
}
