#pragma once

#include "app/screen.h"

/// The main menu: eight ways to the areas, and the mailbox count fetched once per menu.
class menu : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Menu)
    Q_PROPERTY(QString mess READ mess NOTIFY messChanged)
    Q_PROPERTY(bool messLoading READ isMessLoading NOTIFY messChanged)

public:
    using Screen::Screen;

    QString mess() const { return m_mess; }
    /// True until the count's request has been answered or has failed.
    bool isMessLoading() const { return m_messLoading; }

    // The eight buttons, in the layout's order; each stops the heartbeat first.
    Q_INVOKABLE void retourlogin() { leaveFor(QStringLiteral("login")); }
    Q_INVOKABLE void retourchatroom() { leaveFor(QStringLiteral("chatroom2")); }
    Q_INVOKABLE void coupdecoeurs() { leaveFor(QStringLiteral("coupdecoeur")); }
    Q_INVOKABLE void bal() { leaveFor(QStringLiteral("boiteauxlettres")); }
    Q_INVOKABLE void profil() { leaveFor(QStringLiteral("monprofil")); }
    Q_INVOKABLE void inscrits() { leaveFor(QStringLiteral("lesinscrits")); }
    Q_INVOKABLE void moncomptes() { leaveFor(QStringLiteral("compte")); }
    Q_INVOKABLE void cherche() { leaveFor(QStringLiteral("recherche")); }

Q_SIGNALS:
    void messChanged();

protected:
    void created() override;

private:
    void leaveFor(const QString &kind);
    void recupdonnees(const QByteArray &body);
    void setMess(const QString &mess, bool loading);

    QString m_mess;
    bool m_messLoading = true;
};
