#pragma once

#include "app/ops/wire.h"
#include "app/recordlistmodel.h"
#include "app/screen.h"

class Timer;
namespace ops {
struct DuoWatch;
struct Lobby;
} // namespace ops

/// The live lobby: the connected members, the two counts, and the duo watch that opens the
/// requester's duo screen once a requested member has accepted.
class login : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Login)
    Q_PROPERTY(int nbreconnectes READ nbreconnectes NOTIFY countsChanged)
    Q_PROPERTY(QString nombredemesmessages READ nombredemesmessages NOTIFY countsChanged)
    Q_PROPERTY(RecordListModel *listeconnectes READ listeconnectes CONSTANT)
    Q_PROPERTY(bool requete_surveillanceDuo_en_cours READ duoWatchPending NOTIFY duoWatchChanged)

public:
    using Screen::Screen;

    int nbreconnectes() const { return m_nbreconnectes; }
    QString nombredemesmessages() const { return m_nombredemesmessages; }
    RecordListModel *listeconnectes() { return &m_listeconnectes; }
    bool duoWatchPending() const { return m_requete_surveillanceDuo_en_cours; }

    /// The menu button.
    Q_INVOKABLE void retourmenu();
    /// The messages button.
    Q_INVOKABLE void pagedirectlive();
    /// Asks for the connected members again (pull to refresh, after a failed answer).
    Q_INVOKABLE void recharger();
    /// A row's event, forwarded by the list.
    Q_INVOKABLE void onListEvent(const QString &type, const QVariantMap &data);

Q_SIGNALS:
    void countsChanged();
    void duoWatchChanged();

protected:
    void created() override;

private:
    void surveillanceduo();
    void resultatduo(const ops::DuoWatch &watch);
    void nombredemessages();
    void resultatmessages(const QString &count);
    void resultatconnectes(const ops::Lobby &lobby);
    void setDuoWatchPending(bool pending);

    int m_nbreconnectes = 0;
    QString m_nombredemesmessages;
    RecordListModel m_listeconnectes { wire::pseudo,
        { wire::pseudo, wire::photo, wire::region, wire::genre } };
    bool m_requete_surveillanceDuo_en_cours = false;
    Timer *m_surveillanceDuo = nullptr;
    Timer *m_nombreMessages = nullptr;
};
