#pragma once

#include "app/scheduler.h"
#include "app/transport.h"
#include "behaviour.h"

#include <QObject>
#include <QUrl>

#include <memory>

class CrowdMember;
class MediaFactory;

/// The demo crowd of one process: signs its members in with the demo credentials (waiting
/// for the server and for the credentials file as long as it takes), then lets each one
/// follow its behaviour. Everyone outside the crowd is somebody its members play with.
class Crowd : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl serviceUrl;
        QString mediaHost;
        QString credentials; ///< "pseudo password" lines
        bool video = true;
    };
    Crowd(CrowdTable table, Options options, QObject *parent = nullptr);
    ~Crowd() override;

    void start();
    /// Every member leaves its place and signs out; finished() follows.
    void stop();

Q_SIGNALS:
    /// Every member of the table with credentials is signed in and started.
    void ready(const QStringList &pseudos);
    void finished();

private:
    void readCredentials();
    void signIn(int index, const QString &password);
    void started(int index, const std::shared_ptr<Transport> &transport, const QByteArray &token);
    bool isCrowd(const QString &pseudo) const;

    CrowdTable m_table;
    Options m_options;
    QtScheduler m_scheduler;
    QList<CrowdMember *> m_members;
    std::vector<std::unique_ptr<MediaFactory>> m_media;
    int m_waiting = 0;
    int m_reads = 0;
    bool m_stopping = false;
};
