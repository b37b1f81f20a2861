#include "scenesetup.h"

#include "Events/customevent.h"
#include "app/medialink.h"
#include "app/ops/duo.h"
#include "app/ops/live.h"
#include "app/recordlistmodel.h"
#include "app/screen.h"
#include "app/screenstack.h"
#include "app/videoarea.h"

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

const QString own = u"Lucie"_s;
const QString other = u"Paul"_s;

Screen *current()
{
    return ScreenStack::instance().current();
}

bool listHas(const char *list, const QString &pseudo)
{
    auto *model = current() ? current()->property(list).value<RecordListModel *>() : nullptr;
    if (!model || !model->isLoaded())
        return false;
    for (const Record &row : model->rows())
        if (row.value(u"pseudo"_s) == pseudo)
            return true;
    return pseudo.isEmpty();
}

bool shows(const char *area)
{
    auto *video = current() ? current()->property(area).value<VideoArea *>() : nullptr;
    return video && video->hasPicture();
}

} // namespace

SceneSetup::SceneSetup(
    const QString &name, const QUrl &service, const QString &mediaHost, const QString &program)
    : m_name(name)
    , m_context { service, mediaHost, {} }
    , m_program(program)
{
}

SceneSetup::~SceneSetup()
{
    m_partner.kill();
    m_partner.waitForFinished();
}

bool SceneSetup::prepare()
{
    const QByteArray me = m_context.registerMember(own, u"2"_s);
    const QByteArray him = m_context.registerMember(other, u"1"_s);
    signInAs(own, me);
    if (m_name == u"lobby"_s) {
        startPartner(him, u"lobby"_s);
        ScreenStack::instance().open(u"login"_s);
    } else if (m_name == u"duo"_s) {
        m_context.call(ops::demandeduolive(other), me);
        m_context.call(ops::acceptationduo(own), him);
        m_context.call(ops::deconnexionduo(other), me);
        startPartner(him, u"duo"_s);
        ScreenStack::instance().open(
            u"duoarea"_s, { { u"duoaccepte"_s, u"2"_s }, { u"destinataire"_s, other } });
    } else if (m_name == u"room"_s) {
        startPartner(him, u"room"_s);
        ScreenStack::instance().open(u"menu"_s);
        ScreenStack::instance().open(u"chatroom2"_s);
    } else {
        return false;
    }
    return true;
}

bool SceneSetup::ready()
{
    if (m_name == u"lobby"_s)
        return listHas("listeconnectes", {});
    if (m_name == u"duo"_s)
        return shows("uiD");
    // The room: once the other member is listed, he is watched in slot 2.
    if (!m_watching && listHas("listee", other)) {
        m_watching = true;
        const QVariantMap row { { u"pseudo"_s, other } };
        QMetaObject::invokeMethod(current(), "onListEvent",
            Q_ARG(QString, CustomEvent::CLICK_CONTACT), Q_ARG(QVariantMap, row));
        QMetaObject::invokeMethod(current(), "tonton");
    }
    return m_watching && shows("uiD");
}

void SceneSetup::startActivity()
{
    if (m_name != u"lobby"_s)
        return;
    QObject::connect(&m_activity, &QTimer::timeout, [] {
        if (current())
            QMetaObject::invokeMethod(current(), "recharger");
    });
    m_activity.start(2000);
}

void SceneSetup::startPartner(const QByteArray &token, const QString &place)
{
    m_partner.setProcessChannelMode(QProcess::ForwardedChannels);
    m_partner.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_partner.start(m_program,
        { u"partner"_s, m_context.serviceUrl.toString(), m_context.mediaHost, other,
            QString::fromLatin1(token), place, own });
}
