#pragma once

#include "app/screen.h"
#include "app/screens.h"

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

    // The eight buttons, in the layout's order.
    Q_INVOKABLE void retourlogin() { open(screens::login); }
    Q_INVOKABLE void retourchatroom() { open(screens::chatroom2); }
    Q_INVOKABLE void coupdecoeurs() { open(screens::coupdecoeur); }
    Q_INVOKABLE void bal() { open(screens::boiteauxlettres); }
    Q_INVOKABLE void profil() { open(screens::monprofil); }
    Q_INVOKABLE void inscrits() { open(screens::lesinscrits); }
    Q_INVOKABLE void moncomptes() { open(screens::compte); }
    Q_INVOKABLE void cherche() { open(screens::recherche); }

Q_SIGNALS:
    void messChanged();

protected:
    void created() override;

private:
    void recupdonnees(const QString &count);
    void setMess(const QString &mess, bool loading);

    QString m_mess;
    bool m_messLoading = true;
};
