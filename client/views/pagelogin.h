#pragma once

#include "app/screen.h"

class QJsonObject;

/// The sign-in screen: the server decides; a refusal adds a notice row to the form.
class pagelogin : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Pagelogin)
    Q_PROPERTY(QString pseudo MEMBER m_pseudo NOTIFY entriesChanged)
    Q_PROPERTY(QString passe MEMBER m_passe NOTIFY entriesChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString titre READ titre CONSTANT)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    using Screen::Screen;

    QString state() const { return m_state; }
    QString titre() const;
    bool isBusy() const { return m_pending > 0; }

    /// The sign-in button: sends loginpseudo whatever the entries hold.
    Q_INVOKABLE void validation();
    /// The registration button.
    Q_INVOKABLE void pagedelog();

    /// Fills the session record from a member record and hands its token to the transport.
    /// False for an empty object (an unreadable result), which signs nobody in.
    static bool ouvrirSession(const QJsonObject &record);

Q_SIGNALS:
    void entriesChanged();
    void stateChanged();
    void busyChanged();

private:
    void resultatrequete(const QByteArray &body);
    void setPending(int pending);

    QString m_pseudo;
    QString m_passe;
    QString m_state = QStringLiteral("vgrouplogin");
    int m_pending = 0;
};
