#pragma once

#include "scene.h"

#include <QProcess>
#include <QString>
#include <QTimer>

/// Brings the client to one scene of the bench: `lobby` (signed in, list loaded, nothing
/// changing), `duo` (the requester's duo screen, the partner on camera), `room` (the chat room,
/// the other member watched in a slot). The other member runs in a partner process.
class SceneSetup {
public:
    SceneSetup(
        const QString &name, const QUrl &service, const QString &mediaHost, const QString &program);
    ~SceneSetup();
    SceneSetup(const SceneSetup &) = delete;
    SceneSetup &operator=(const SceneSetup &) = delete;

    /// Prepares the members and opens the scene's screen; false for an unknown scene.
    bool prepare();
    /// The scene shows what it is measured with (the list, the partner's pictures).
    bool ready();
    /// What goes on while the scene is measured: on the lobby, its list asked for again every
    /// two seconds, each answer bringing the same rows.
    void startActivity();

private:
    void startPartner(const QByteArray &token, const QString &place);

    QString m_name;
    SceneContext m_context;
    QString m_program;
    QProcess m_partner;
    QTimer m_activity;
    bool m_watching = false;
};
