#pragma once

#include "app/ops/wire.h"
#include "app/screen.h"

/// Reading one live text message (the screen's data is the row of the live message list).
class liremesmessdirect : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Liremesmessdirect)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString auteur READ auteur NOTIFY liveChanged)
    Q_PROPERTY(QString photo READ photo NOTIFY liveChanged)

public:
    using Screen::Screen;

    /// Stored messages mark line breaks "<br>", in whatever case; other tags stay as written.
    static QString shown(QString stored);

    QString message() const { return m_message; }
    QString auteur() const { return m_data.value(wire::auteur).toString(); }
    QString photo() const { return m_data.value(wire::photo).toString(); }

    Q_INVOKABLE void retourpageprecedente();
    Q_INVOKABLE void ignoremessage();
    Q_INVOKABLE void repondreaumessage();

Q_SIGNALS:
    void messageChanged();

protected:
    void created() override;

private:
    QString m_message;
};
