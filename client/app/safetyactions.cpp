#include "safetyactions.h"

#include "ops/safety.h"
#include "pendingwrites.h"
#include "popup/alert.h"
#include "results.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace safety {

void confirmBlock(QObject *owner, const QString &pseudo, const Sender &send)
{
    Alert *question = Alert::show(owner,
        u"Voulez-vous vraiment bloquer %1 ? Vous ne vous verrez plus et ne pourrez plus vous "
        "écrire."_s.arg(pseudo),
        u"Attention"_s, false);
    question->setWidth(200);
    QObject::connect(question, &Alert::oui, owner, [owner, question, pseudo, send] {
        question->titleWindowClosed(); // the answer is taken: the question goes
        send(ops::bloquer(pseudo));
        Alert::show(owner, pseudo + u" est bloqué."_s)->setWidth(200);
    });
}

bool report(QObject *owner, const QString &pseudo, int reason, const QString &text)
{
    const QStringList &codes = ops::motifsSignalement();
    if (reason < 0 || reason >= codes.size())
        return false;
    const auto call = ops::signaler(pseudo, codes[reason], text.left(2000));
    // The answer may come after the place has gone; the notice still belongs to the member.
    PendingWrites::instance().send(call.request,
        [place = QPointer<QObject>(owner), decode = call.decode](const QByteArray &body) {
            const ops::ReportAnswer answer = decode(body);
            if (!answer.answered)
                return; // a failed request is not reported
            Alert::show(place ? place.data() : &PendingWrites::instance(),
                answer.stored ? u"Votre signalement a été envoyé. Merci."_s
                              : u"Vous avez déjà envoyé ce signalement aujourd'hui."_s)
                ->setWidth(200);
        });
    return true;
}

void tellBlockedByMe(QObject *owner)
{
    Alert::show(owner, u"Vous avez bloqué ce membre. Débloquez-le d'abord."_s)->setWidth(200);
}

std::function<void(const QByteArray &body)> tellingIfBlockedByMe()
{
    return [](const QByteArray &body) {
        // The sending screen is gone by now: the notice comes over whatever is shown.
        if (results::greaterThanZero(results::jsonObject(body).value(u"bloque"_s)))
            tellBlockedByMe(&PendingWrites::instance());
    };
}

QStringList reasons()
{
    return ops::libellesSignalement();
}

} // namespace safety
