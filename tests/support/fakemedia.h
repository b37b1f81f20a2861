#pragma once

#include "app/medialink.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class FakeMediaLink;

/// A stream of the fake media layer; a test decides when its pictures show.
class FakeStream final : public MediaStream {
public:
    FakeStream(FakeMediaLink *link, const QString &event);
    void setShowing(bool showing) { MediaStream::setShowing(showing); }
    /// The stream ends by itself (the media server ended it).
    void stop() { Q_EMIT stopped(); }
    void close() override;
    bool isClosed() const { return m_closed; }
    QString event() const { return m_event; }

private:
    FakeMediaLink *m_link;
    QString m_event;
    bool m_closed = false;
};

/// Stands in for the media layer: every call and closing goes to one log, in order
/// ("connect rtmp://…", "publish Lea", "play Paul sound 320x240", "close play Paul",
/// "close publish Lea", "close connection"); a test makes a connection succeed.
class FakeMedia final : public MediaFactory {
public:
    MediaLink *connection(QObject *parent) override;

    bool camera = true; ///< the device has a camera
    QStringList log;
    /// Called with each entry as it is logged (to see what else had happened by then).
    std::function<void(const QString &event)> observer;
    /// The connection made last, or null.
    FakeMediaLink *last() const { return m_links.isEmpty() ? nullptr : m_links.last().data(); }
    /// The stream opened last by that log entry ("play Paul sound 320x240"), or null.
    FakeStream *stream(const QString &event) const;

private:
    friend class FakeMediaLink;
    QList<QPointer<FakeMediaLink>> m_links;
    QList<QPointer<FakeStream>> m_streams;
};

class FakeMediaLink final : public MediaLink {
public:
    FakeMediaLink(FakeMedia *media, QObject *parent)
        : MediaLink(parent)
        , m_media(media)
    {
    }
    /// The media server answers NetConnection.Connect.Success.
    void succeed();
    /// The link gives up before connecting (cleartext elsewhere, an untrusted certificate).
    void refuse(const QString &notice) { Q_EMIT refused(notice); }
    /// The connection fails or breaks (the media server went away).
    void fail()
    {
        m_connected = false;
        Q_EMIT lost();
    }

    void connectTo(const QString &address) override;
    bool isConnected() const override { return m_connected; }
    MediaStream *publishCamera(const QString &name, QObject *preview) override;
    MediaStream *play(const QString &name, QObject *sink, QSize size, Sound sound) override;
    void close() override;
    void record(const QString &event);

private:
    FakeStream *open(const QString &event);

    FakeMedia *m_media;
    bool m_connected = false;
    bool m_closed = false;
    QList<FakeStream *> m_published;
    QList<FakeStream *> m_played;
};
