#include "pagelogin.h"

#include "app/environment.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

QString pagelogin::titre() const
{
    return Environment::instance().settings().siteName;
}

void pagelogin::validation()
{
    setPending(m_pending + 1);
    send(
        "loginpseudo", { { u"pseudo"_s, m_pseudo }, { u"passe"_s, m_passe } },
        [this](const QByteArray &body) {
            setPending(m_pending - 1);
            resultatrequete(body);
        },
        [this] { setPending(m_pending - 1); });
}

void pagelogin::pagedelog()
{
    open(u"inscription"_s);
}

void pagelogin::resultatrequete(const QByteArray &body)
{
    const QJsonObject result = results::jsonObject(body);
    if (results::looseEquals(result.value(u"valider"_s), 0)) {
        if (m_state != "vgrouppseudoinvalid"_L1) {
            m_state = u"vgrouppseudoinvalid"_s;
            Q_EMIT stateChanged();
        }
        return;
    }
    if (ouvrirSession(result))
        open(u"login"_s);
}

bool pagelogin::ouvrirSession(const QJsonObject &record)
{
    // A body that is not a JSON object decodes as an empty one: that is no member record.
    if (record.isEmpty())
        return false;
    sessionpseudo::instance().copyMemberRecord(record);
    Environment::instance().transport().setToken(record.value(u"token"_s).toString().toUtf8());
    return true;
}

void pagelogin::setPending(int pending)
{
    const bool wasBusy = isBusy();
    m_pending = pending;
    if (wasBusy != isBusy())
        Q_EMIT busyChanged();
}
