/*
 * Signs members up, sends requests in their name and opens screens for them against one server. A
 * request made with call() uses the member's own transport, while screens work through the shared
 * Environment, where as() puts one member at a time. So as() has to run before a screen is opened
 * or the main window loaded, and again to change member.
 */
#include "cast.h"

#include "IR/listemessage.h"
#include "app/environment.h"
#include "app/ops/wire.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "session/sessionpseudo.h"
#include "views/messagedirectlive.h"

#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

Cast::Cast(const QStringList &serverArguments)
    : m_server(serverArguments)
{
}

Cast::Cast(const QUrl &service)
    : m_server(service)
{
}

// Defined here because the unique_ptr to QQmlApplicationEngine needs the full type, which the
// header only declares.
Cast::~Cast() = default;

QStringList Cast::defaultArguments()
{
    return { u"--quiet"_s, u"--pwhash"_s, u"min"_s };
}

ops::NewMember Cast::newcomer(const QString &pseudo, const QString &genre)
{
    return { pseudo, u"secret1"_s, genre, u"2"_s, u"1990"_s, u"35000"_s, u"Rennes"_s, 0, {} };
}

Cast::Member Cast::join(const QString &pseudo, const QString &genre)
{
    return join(newcomer(pseudo, genre));
}

Cast::Member Cast::join(const ops::NewMember &form)
{
    Member member { form.pseudo, std::make_shared<HttpTransport>(m_server.serviceUrl()) };
    member.record = call(member, ops::insertioninscrits(form)).record;
    // Without a token in the record this sets an empty one; join() reports no failure, so a test
    // checks the record itself.
    member.net->setToken(member.record.value(wire::token).toString().toUtf8());
    return member;
}

void Cast::as(const Member &member)
{
    Environment::instance().install(member.net, m_scheduler,
        { m_server.serviceUrl(), m_server.serviceUrl().host(), u"Velunor"_s });
    sessionpseudo::instance().setPseudo(member.pseudo);
}

QByteArray Cast::call(const Member &member, const Request &request)
{
    std::unique_ptr<Reply> reply(member.net->send(request));
    QSignalSpy finished(reply.get(), &Reply::finished);
    if (!finished.wait(Wait) || finished.isEmpty())
        return {};
    return finished.first().first().toByteArray();
}

Record Cast::lobbyRow(const Member &member)
{
    return { { QString(wire::pseudo), member.pseudo } };
}

messagedirectlive *Cast::messages(const Member &member)
{
    as(member);
    auto *list = open<messagedirectlive>(u"messagedirectlive"_s);
    // QTRY_VERIFY_WITH_TIMEOUT leaves by a plain return, which a function with a pointer result
    // cannot hold, hence the lambda. After a timeout the test is marked failed but the list is
    // still returned.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(list->listeconnectes()->isLoaded(), Wait); }();
    return list;
}

QStringList Cast::infos(messagedirectlive *list)
{
    QStringList out;
    for (const Record &row : list->listeconnectes()->rows()) {
        listemessage renderer;
        renderer.setRow(row);
        out << renderer.infomessages();
    }
    return out;
}

QString Cast::lastAlert()
{
    const auto alerts = AlertHost::instance().alerts();
    return alerts.isEmpty() ? QString() : alerts.last()->message();
}

void Cast::closeAlerts()
{
    for (Alert *a : AlertHost::instance().alerts())
        a->titleWindowClosed();
}

bool Cast::showMainWindow()
{
    m_window = std::make_unique<QQmlApplicationEngine>();
    m_window->addImportPath(u"qrc:/qt/qml"_s);
    m_window->load(QUrl(u"qrc:/qt/qml/Velunor/app/Main.qml"_s));
    return !m_window->rootObjects().isEmpty();
}

void Cast::closeMainWindow()
{
    ScreenStack::instance().reset();
    m_window.reset();
    Environment::instance().release();
}

void Cast::reset()
{
    ScreenStack::instance().reset();
    closeAlerts();
    // Deletes the screens made by adopt(), so pointers got from open() or messages() end here.
    m_screens.clear();
}
