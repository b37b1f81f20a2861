#include "sessiontransport.h"

#include "popup/alert.h"
#include "screens.h"
#include "screenstack.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

Reply *SessionTransport::send(const Request &request)
{
    Reply *reply = m_inner->send(request);
    const QByteArray token = m_inner->token();
    if (token.isEmpty())
        return reply;
    QObject::connect(reply, &Reply::failed, reply, [this, token](const Failure &failure) {
        if (failure == Failure::refused(401))
            revoked(token);
    });
    return reply;
}

void SessionTransport::revoked(const QByteArray &token)
{
    // Only the first refusal of that session ends it; the requests still on their way with
    // its token are refused as well.
    if (m_inner->token() != token)
        return;
    m_inner->setToken({});
    endSession(u"Votre session a pris fin. Veuillez vous reconnecter."_s);
}

void SessionTransport::endSession(const QString &notice)
{
    // Once the failing request's own handlers have run, not in their midst.
    QMetaObject::invokeMethod(
        &ScreenStack::instance(),
        [notice] {
            sessionpseudo::instance().clear();
            ScreenStack &stack = ScreenStack::instance();
            stack.reset();
            stack.open(screens::inscription);
            stack.open(screens::pagelogin);
            Alert::show(&stack, notice)->setWidth(200);
        },
        Qt::QueuedConnection);
}
