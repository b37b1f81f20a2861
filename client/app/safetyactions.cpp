/*
 * Runs the block and report actions on behalf of a screen, sending through the function the screen
 * passes in. Blocking sends nothing until the question is answered with yes, while a report goes
 * out at once.
 */
#include "safetyactions.h"

#include "ops/safety.h"
#include "popup/alert.h"

using namespace Qt::StringLiterals;

namespace safety {

void confirmBlock(QObject *owner, const QString &pseudo, Sender send)
{
    Alert *question = Alert::show(owner,
        u"Voulez-vous vraiment bloquer %1 ? Vous ne vous verrez plus et ne pourrez plus vous "
        "écrire."_s.arg(pseudo),
        u"Attention"_s, false);
    question->setWidth(200);
    // With owner as the context, the connection ends when owner is destroyed, so a late yes cannot
    // use its sender.
    QObject::connect(question, &Alert::oui, owner, [owner, question, pseudo, send] {
        question->titleWindowClosed(); // the answer is taken: the question goes
        send(ops::bloquer(pseudo));
        Alert::show(owner, pseudo + u" est bloqué."_s)->setWidth(200);
    });
}

bool report(QObject *owner, const QString &pseudo, int reason, const QString &text, Sender send)
{
    const QStringList &codes = ops::motifsSignalement();
    // The index comes from the caller and is checked before it picks a code; a refused one sends
    // nothing.
    if (reason < 0 || reason >= codes.size())
        return false;
    send(ops::signaler(pseudo, codes[reason], text.left(2000)).request);
    Alert::show(owner, u"Votre signalement a été envoyé. Merci."_s)->setWidth(200);
    return true;
}

QStringList reasons()
{
    return ops::libellesSignalement();
}

} // namespace safety
