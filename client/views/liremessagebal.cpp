/*
 * Shows one mail and offers the actions on it: reply, delete, block and report. created() fetches
 * the text and picture by the record's indice, and the members it fills reach the view through
 * mailChanged. Each action first checks that the screen is still live.
 */
#include "liremessagebal.h"

#include "app/ops/mail.h"
#include "app/safetyactions.h"
#include "app/screens.h"
#include "app/screenstack.h"

using namespace Qt::StringLiterals;

QString liremessagebal::shown(QString stored)
{
    // Two passes, one for each spelling: "a<BR>b<br />c" becomes three lines.
    stored.replace(u"<br>"_s, u"\n"_s, Qt::CaseInsensitive);
    return stored.replace(u"<br />"_s, u"\n"_s, Qt::CaseInsensitive);
}

void liremessagebal::created()
{
    poll(ops::infomessage(m_data.value(wire::indice).toString()), [this](const ops::Mail &mail) {
        m_message = shown(mail.message);
        m_img = mail.photoa;
        Q_EMIT mailChanged();
    });
    startHeartbeat();
}

void liremessagebal::retour()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    ScreenStack::instance().back();
}

void liremessagebal::supprimer()
{
    if (!isLive())
        return;
    send(ops::supprimermessage(
        m_data.value(wire::indice).toString(), m_data.value(wire::pseudo).toString()));
    open(screens::boiteauxlettres);
}

void liremessagebal::repondre()
{
    if (!isLive())
        return;
    open(screens::repondrebal, m_data);
}

QStringList liremessagebal::motifs() const
{
    return safety::reasons();
}

void liremessagebal::bloquer()
{
    // Without a pseudonym there is nobody to block. The callback lets the confirmed request go out
    // through this screen's own send().
    if (isLive() && !pseudo().isEmpty())
        safety::confirmBlock(this, pseudo(), [this](const Request &r) { send(r); });
}

void liremessagebal::signaler(int motif, const QString &texte)
{
    if (isLive() && !pseudo().isEmpty())
        safety::report(this, pseudo(), motif, texte);
}
