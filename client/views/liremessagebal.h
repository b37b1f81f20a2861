#pragma once

#include "app/ops/wire.h"
#include "app/screen.h"

/// Reading one mail of the mailbox; the screen's data is the mailbox's "Lire" record.
class liremessagebal : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Liremessagebal)
    Q_PROPERTY(QString message READ message NOTIFY mailChanged)
    Q_PROPERTY(QString img READ img NOTIFY mailChanged)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)

public:
    using Screen::Screen;

    /// Stored mail marks line breaks "<br>" or "<br />", in any case; "<br/>" and every other
    /// tag stay as written.
    static QString shown(QString stored);

    QString message() const { return m_message; }
    QString img() const { return m_img; }
    QString pseudo() const { return m_data.value(wire::pseudo).toString(); }

    Q_INVOKABLE void retour();
    Q_INVOKABLE void supprimer();
    Q_INVOKABLE void repondre();

Q_SIGNALS:
    void mailChanged();

protected:
    void created() override;

private:
    QString m_message;
    QString m_img;
};
