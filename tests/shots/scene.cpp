/*
 * Holds the table of scenes by name and the tools those scenes use to set the client up.
 * SceneRegistry fills and reads one shared map: VELUNOR_SCENE adds to it before main() runs, and
 * main() then looks a scene up by the name on its command line. SceneContext speaks to the server
 * over HTTP, apart from the client's own session, while signInAs and registerThroughTheForm act on
 * the client itself.
 */
#include "scene.h"

#include "app/environment.h"
#include "app/ops/wire.h"
#include "app/screenstack.h"
#include "cast.h"
#include "session/sessionpseudo.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QMap<QString, Scene> &registry()
{
    // Built on first use, because scenes register from the static initialisers of several source
    // files, whose order is not fixed.
    static QMap<QString, Scene> scenes;
    return scenes;
}
} // namespace

bool SceneRegistry::add(const Scene &scene)
{
    // A second scene of the same name replaces the first.
    registry().insert(scene.name, scene);
    return true;
}

const Scene *SceneRegistry::find(const QString &name)
{
    auto it = registry().constFind(name);
    return it == registry().cend() ? nullptr : &*it;
}

QStringList SceneRegistry::names()
{
    return registry().keys();
}

QByteArray SceneContext::call(const QString &path, const QList<QPair<QString, QString>> &params,
    const QByteArray &token) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(serviceUrl.resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded"_ba);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    QByteArrayList pairs;
    // Encoding keeps a text such as "a&b" inside its pair, as a%26b.
    for (const auto &[k, v] : params)
        pairs << QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    QNetworkReply *reply = manager.post(request, pairs.join('&'));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Stops waiting after ten seconds. Meanwhile the nested loop lets the client's own timers and
    // events run.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    delete reply;
    return body;
}

namespace {

QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    return nullptr;
}

} // namespace

QQuickItem *viewItem(const QString &objectName)
{
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(w))
            if (QQuickItem *item = findItem(quick->contentItem(), objectName))
                return item;
    return nullptr;
}

QByteArray SceneContext::registerMember(const QString &pseudo, const QString &genre) const
{
    ops::NewMember form = Cast::newcomer(pseudo, genre);
    // The member looks for the other genre: "1" seeks "2", and any other value seeks "1".
    form.cherche = genre == u"1"_s ? u"2"_s : u"1"_s;
    return results::jsonObject(call(ops::insertioninscrits(form).request))
        .value(wire::token)
        .toString()
        .toUtf8();
}

void registerThroughTheForm(const QString &pseudo, const QString &annee)
{
    QObject *form = ScreenStack::instance().current();
    form->setProperty("pseudo", pseudo);
    form->setProperty("passe", u"secret1"_s);
    form->setProperty("annee", annee);
    form->setProperty("codepostal", u"35000"_s);
    form->setProperty("ville", u"Rennes"_s);
    // valider comes last, once the fields are filled and both choices made.
    QMetaObject::invokeMethod(form, "vousetesfemmes");
    QMetaObject::invokeMethod(form, "vousrecherchezhommes");
    QMetaObject::invokeMethod(form, "valider");
}

void signInAs(const QString &pseudo, const QByteArray &token)
{
    Environment::instance().transport().setToken(token);
    sessionpseudo::instance().setPseudo(pseudo);
}
