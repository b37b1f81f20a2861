#pragma once

#include "app/recordlistmodel.h"
#include "app/screen.h"

/// The member's live messages: text messages, duo requests and the two kinds of notices. Every
/// row action but reading and accepting reloads the list by opening a new list screen.
class messagedirectlive : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Messagedirectlive)
    Q_PROPERTY(RecordListModel *listeconnectes READ listeconnectes CONSTANT)

public:
    using Screen::Screen;

    RecordListModel *listeconnectes() { return &m_listeconnectes; }

    Q_INVOKABLE void retourlogin();
    /// The list's listener: a row's event, after the row has sent its operation.
    Q_INVOKABLE void onListEvent(const QString &type, const QVariantMap &data);
    /// Asks for the messages again (the list pulled down).
    Q_INVOKABLE void recharger();

protected:
    void created() override;

private:
    void resultatmessages(const QByteArray &body);

    RecordListModel m_listeconnectes { "indice", { "auteur", "message", "photo", "indice" } };
};
