#pragma once

#include "medialink.h"
#include "reconnector.h"

#include <QList>
#include <QPointer>

#include <functional>

class ResilientStream;
class VideoArea;

/// A media connection that comes back by itself. When it breaks (the media server restarted,
/// the network went away or changed) or a stream it publishes stops, the whole connection is
/// made again, with back-off, through the factory, which asks the transport for the current
/// session token; the streams the screens hold are then published and played on the new one.
/// A played stream that stops alone is played again by itself. Screens keep their streams and
/// see only the pictures go and come back: `connected` comes once, the first time, and `lost`
/// only when it gives up.
class ResilientLink final : public MediaLink {
    Q_OBJECT
public:
    ResilientLink(MediaFactory &factory, QObject *parent);
    /// The environment's media connections, made resilient.
    static MediaLink *make(QObject *parent);

    void connectTo(const QString &address) override;
    bool isConnected() const override { return m_inner && m_inner->isConnected(); }
    MediaStream *publishCamera(const QString &name, QObject *preview) override;
    MediaStream *play(const QString &name, QObject *sink, QSize size, Sound sound) override;
    void close() override;

private:
    friend class ResilientStream;
    void attempt();
    void onConnected();
    void onBroken();
    void onRefused(const QString &notice);
    void giveUp();
    MediaStream *adopt(
        MediaStream *first, bool published, std::function<MediaStream *(MediaLink &)> open);

    MediaFactory &m_factory;
    QString m_address;
    QPointer<MediaLink> m_inner;
    Reconnector m_retry;
    QList<QPointer<ResilientStream>> m_streams;
    bool m_announced = false;
    bool m_closed = false;
};

/// Shows on `area`, while `stream` is being set up again, that its video connection was lost;
/// the area's own notice comes back with the pictures.
void followRecovery(VideoArea &area, MediaStream *stream);
