/*
 * Asks the server whether a live message or a duo is possible before acting on it. A tap stores
 * its mode and sends one shared check; the answer reads the mode back and leads to an alert, the
 * text screen or, for a permitted duo, a second request with its own answer.
 */
#include "contact.h"

#include "app/ops/live.h"
#include "app/screens.h"
#include "app/screenstack.h"

using namespace Qt::StringLiterals;

void contact::retourpageprecedente()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    ScreenStack::instance().back();
}

void contact::infoconnecte()
{
    lecontacter(Mode::Texte);
}

void contact::duodemande()
{
    lecontacter(Mode::Duo);
}

void contact::lecontacter(Mode mode)
{
    if (!isLive())
        return;
    // Read when the answer arrives: the later tap decides if both are pending.
    m_duooumesstext = mode;
    ask(ops::lecontacterlive(pseudo()),
        [this](const ops::ContactCheck &answer) { resultatlecontacter(answer); });
}

void contact::resultatlecontacter(const ops::ContactCheck &answer)
{
    const bool duo = m_duooumesstext == Mode::Duo;
    if (!duo && answer.unread) {
        alert(u"Votre correspondant n'a pas encore lu votre dernier message"_s);
        return leave(screens::login);
    }
    if (duo && answer.alreadyAsked) {
        alert(u"Vous avez déjà fait une demande de duo à "_s + pseudo()
            + u" .Attendez qu'il l'accepte.S'il la refuse vous en serez informé"_s);
        return leave(screens::login);
    }
    if (duo && answer.mayAsk) {
        ask(ops::demandeduolive(pseudo()),
            [this](const ops::DuoRequestAnswer &answer) { resultatdemandeduo(answer); });
        return;
    }
    // Text mode lands here when nothing is unread. So does duo mode when the answer reports no
    // earlier request and does not permit a new one.
    leave(screens::textarea);
}

void contact::resultatdemandeduo(const ops::DuoRequestAnswer &answer)
{
    if (answer.alreadyAsked) {
        alert(u"Vous avez déjà fait une demande de duo à votre correspondant.Attendez qu'il "
              "l'accepte s'il la refuse vous en serez informé"_s);
        // Unlike the same case in the first check, this one keeps the contact screen open.
        return;
    }
    if (answer.limitReached)
        return leave(screens::plusdetroisdemandesduo); // the new request is not placed
    if (answer.partnerInDuo) {
        alert(u"Votre correspondant est déjà en duo"_s);
        return;
    }
    alert(u"Votre demande de duo a été envoyé"_s);
    leave(screens::login);
}

void contact::leave(const QString &kind)
{
    // The login screen starts with an empty record; other kinds receive this screen's row, which
    // names the member concerned.
    open(kind, kind == screens::login ? Record {} : m_data);
}
