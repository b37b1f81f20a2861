#pragma once

#include "app/ops/duo.h"
#include "app/ops/wire.h"
#include "app/screen.h"

/// The limit of three pending duo requests: abandon one of them for the new request (the
/// screen's data is the lobby row of the member newly asked), or cancel the new request.
class plusdetroisdemandesduo : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Plusdetroisdemandesduo)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY reponseChanged)
    Q_PROPERTY(QString photo1 READ photo1 NOTIFY reponseChanged)
    Q_PROPERTY(QString photo2 READ photo2 NOTIFY reponseChanged)
    Q_PROPERTY(QString photo3 READ photo3 NOTIFY reponseChanged)
    Q_PROPERTY(QStringList destinataires READ destinataires NOTIFY reponseChanged)

public:
    using Screen::Screen;

    QString pseudo() const { return m_data.value(wire::pseudo).toString(); }
    /// An answer or a failure has come: the view stops waiting.
    bool isLoaded() const { return m_answered; }
    QString photo1() const { return pending(1).value(wire::photo).toString(); }
    QString photo2() const { return pending(2).value(wire::photo).toString(); }
    QString photo3() const { return pending(3).value(wire::photo).toString(); }
    /// The members of the three pending requests, in order (for the buttons' captions).
    QStringList destinataires() const;

    Q_INVOKABLE void abandonnezduo1() { abandonnezduo(1); }
    Q_INVOKABLE void abandonnezduo2() { abandonnezduo(2); }
    Q_INVOKABLE void abandonnezduo3() { abandonnezduo(3); }
    Q_INVOKABLE void annulationdemande();

Q_SIGNALS:
    void reponseChanged();

protected:
    void created() override;

private:
    Record pending(int n) const;
    void abandonnezduo(int n);
    void quitter();

    ops::PendingDuoRequests m_reponse;
    bool m_answered = false;
    QString m_destinataire;
    QString m_indicedestinataire;
};
