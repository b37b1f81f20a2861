#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

struct Services;

/// Demo data for a newcomer's first run: a few members with photos, mail, crushes and live
/// messages, some of them kept connected and sitting in the chat room. Their passwords are
/// drawn at random on the first run, kept in <data>/demo-credentials.txt (owner-only) and
/// printed at every start.
class Demo : public QObject {
    Q_OBJECT
public:
    explicit Demo(Services &services, QObject *parent = nullptr);
    /// Prints the demo members' credentials on stdout (after the "listening on" line).
    void printCredentials() const;

private:
    void seed();
    void keepConnected();

    Services &m_services;
    QList<qint64> m_connected;
    QTimer m_heartbeat;
};
