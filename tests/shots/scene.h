#pragma once

#include "app/ops/call.h"
#include "app/results.h"
#include "app/transport.h"

#include <QSize>
#include <QStringList>
#include <QUrl>

#include <functional>

class QQuickItem;

/// What a scene gets to set the client up before its picture is taken.
struct SceneContext {
    QUrl serviceUrl;
    QString mediaHost; ///< the scene's own media server, when it asked for one
    QString dataPath; ///< the server's data folder (the demo members' credentials)
    /// Sends an operation to the server and waits for its body (empty on failure); used to
    /// prepare members and messages as another client would.
    QByteArray call(const QString &path, const QList<QPair<QString, QString>> &params,
        const QByteArray &token = {}) const;
    QByteArray call(const Request &request, const QByteArray &token = {}) const
    {
        return call(request.operation.path, request.params, token);
    }
    template <typename Answer>
    QByteArray call(const ops::Call<Answer> &op, const QByteArray &token = {}) const
    {
        return call(op.request, token);
    }
    /// Registers a member (pseudonym, password) and returns the result's token.
    QByteArray registerMember(
        const QString &pseudo, const QString &genre = QStringLiteral("1")) const;
};

/// The item of that objectName in the client's window, or null.
QQuickItem *viewItem(const QString &objectName);

/// The client signed in as that member, with his token, without passing through the sign-in.
void signInAs(const QString &pseudo, const QByteArray &token);

/// Fills the registration form on screen (a woman looking for men, in Rennes) and presses its
/// validate button, as the member would.
void registerThroughTheForm(const QString &pseudo, const QString &annee = QStringLiteral("1991"));

struct Scene {
    QString name;
    QString description;
    QStringList serverArguments; ///< extra options for the reference server
    int settleMs = 1500; ///< how long the client runs before the picture
    std::function<void(SceneContext &)> prepare;
    QSize window = {}; ///< the window's size; the shell's own when empty
    /// A media server of its own, and a synthetic camera for the client.
    bool media = false;
};

class SceneRegistry {
public:
    static bool add(const Scene &scene);
    static const Scene *find(const QString &name);
    static QStringList names();
};

#define VELUNOR_SCENE_CAT2(a, b) a##b
#define VELUNOR_SCENE_CAT(a, b) VELUNOR_SCENE_CAT2(a, b)
/// Registers a scene: VELUNOR_SCENE({ "name", "what it shows", {}, 1500, [](SceneContext &c) {...}
/// });
#define VELUNOR_SCENE(...)                                                                         \
    static const bool VELUNOR_SCENE_CAT(sceneRegistered, __LINE__)                                 \
        = SceneRegistry::add(Scene __VA_ARGS__)
