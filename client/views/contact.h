#pragma once

#include "app/screen.h"

/// Live contact with a connected member of the lobby (the screen's data is the lobby row): write
/// a live message or ask for a duo, each only once the server has said the action is allowed.
class contact : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Contact)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)
    Q_PROPERTY(QString photo READ photo NOTIFY liveChanged)
    Q_PROPERTY(QString region READ region NOTIFY liveChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    using Screen::Screen;

    QString pseudo() const { return m_data.value(QStringLiteral("pseudo")).toString(); }
    QString photo() const { return m_data.value(QStringLiteral("photo")).toString(); }
    QString region() const { return m_data.value(QStringLiteral("region")).toString(); }
    /// An answer of the server is awaited.
    bool isBusy() const { return m_pending > 0; }

    Q_INVOKABLE void retourpageprecedente();
    Q_INVOKABLE void infoconnecte();
    Q_INVOKABLE void duodemande();

Q_SIGNALS:
    void busyChanged();

protected:
    void created() override { startHeartbeat(); }

private:
    void lecontacter(const QString &mode);
    void resultatlecontacter(const QByteArray &body);
    void resultatdemandeduo(const QByteArray &body);
    void ask(const QString &operation, const Handler &handler);
    void setPending(int change);
    void leave(const QString &kind);

    QString m_duooumesstext;
    int m_pending = 0;
};
