#pragma once

#include "app/ops/wire.h"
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
    /// Asks for the list again (pull to refresh, after a failed answer).
    Q_INVOKABLE void recharger();
    /// The list's listener: a row's event, after the row has sent its operation.
    Q_INVOKABLE void onListEvent(const QString &type, const QVariantMap &data);

protected:
    void created() override;

private:
    RecordListModel m_listeconnectes { wire::indice,
        { wire::auteur, wire::message, wire::photo, wire::indice } };
};
