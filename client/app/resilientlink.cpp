/*
 * Wraps a media connection so that screens can keep one link and one set of streams while the real
 * ones underneath are replaced. The link's attempt() makes an inner connection, onBroken() drops
 * it and schedules another, and onConnected() has each held stream open itself again on the new
 * one. Each stream keeps a function that repeats its original publish or play call, and has a
 * retry timer of its own for when it alone stops. Both sides clear their inner pointer and
 * disconnect from it before closing it, so that a close made here is not taken for a new break.
 */
#include "resilientlink.h"

#include "environment.h"
#include "videoarea.h"

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

/// A stream that the screen holds across connections: each connection opens an inner stream
/// of its own.
class ResilientStream final : public MediaStream {
public:
    using Open = std::function<MediaStream *(MediaLink &)>;

    ResilientStream(ResilientLink *link, bool published, Open open)
        : MediaStream(link)
        , m_link(link)
        , m_published(published)
        , m_open(std::move(open))
    {
        // While the link itself is down this try does nothing and schedules no other:
        // onConnected() reopens the streams that have no inner one.
        connect(&m_retry, &Reconnector::tryAgain, this, [this] {
            if (m_link->isConnected())
                reopen(*m_link->m_inner);
        });
        connect(&m_retry, &Reconnector::gaveUp, this, [this] { setRecovery(Recovery::GaveUp); });
    }

    void attach(MediaStream *inner);
    void reopen(MediaLink &link)
    {
        if (!m_inner)
            attach(m_open(link));
    }
    void detach(Recovery recovery);
    void close() override;
    bool hasInner() const { return m_inner; }
    MediaStream *carrier() override { return m_inner; }
    bool isPublished() const { return m_published; }

private:
    void onStopped();

    ResilientLink *m_link;
    bool m_published;
    // Repeats the first publish or play call on whichever connection is passed in, since the
    // earlier one may be gone.
    Open m_open;
    QPointer<MediaStream> m_inner;
    Reconnector m_retry;
    bool m_closed = false;
};

// A null `inner` means the connection could not open the stream, which counts as a failed try and
// schedules the next.
void ResilientStream::attach(MediaStream *inner)
{
    if (!inner) {
        m_retry.schedule();
        return;
    }
    m_inner = inner;
    connect(inner, &MediaStream::showingChanged, this, [this] {
        const bool showing = m_inner && m_inner->isShowing();
        // Must be computed before setShowing(), which changes what isShowing() returns. Only a
        // played stream going from showing to not showing counts; one that has not shown yet is
        // still starting.
        const bool stalled = !showing && isShowing() && !m_published;
        setShowing(showing);
        if (showing) {
            m_retry.reset();
            setRecovery(Recovery::None);
        }
        // Pictures that stop coming on a connection left open: a cut, a changed address, or
        // a publisher who went. A new play gets them again once they come.
        if (stalled)
            onStopped();
    });
    connect(inner, &MediaStream::stopped, this, &ResilientStream::onStopped);
    // The inner stream may already be showing, in which case no showingChanged would come to tell
    // of it.
    setShowing(inner->isShowing());
    Q_EMIT carrierChanged();
}

void ResilientStream::detach(Recovery recovery)
{
    if (MediaStream *inner = m_inner) {
        // Cleared and disconnected before close(), so that signals sent while closing cannot come
        // back into onStopped() and start another retry. Listeners of carrierChanged then already
        // get null from carrier().
        m_inner = nullptr;
        disconnect(inner, nullptr, this, nullptr);
        inner->close();
        Q_EMIT carrierChanged();
    }
    setShowing(false);
    setRecovery(recovery);
}

void ResilientStream::onStopped()
{
    // What is published goes over the connection itself: it is made again. A played stream
    // stops alone too (its publisher went and may come back): it alone is played again.
    if (m_published) {
        // onBroken() detaches every stream of the link, this one included, so nothing is left to
        // do here.
        m_link->onBroken();
        return;
    }
    detach(Recovery::Reconnecting);
    m_retry.schedule();
}

void ResilientStream::close()
{
    // Closing twice is harmless. The retry is reset before the stream leaves the link's list, and
    // deletion is deferred because close() may be running inside a signal handler.
    if (std::exchange(m_closed, true))
        return;
    m_retry.reset();
    detach(Recovery::None);
    m_link->m_streams.removeAll(this);
    deleteLater();
}

ResilientLink::ResilientLink(MediaFactory &factory, QObject *parent)
    : MediaLink(parent)
    , m_factory(factory)
{
    connect(&m_retry, &Reconnector::tryAgain, this, &ResilientLink::attempt);
    connect(&m_retry, &Reconnector::gaveUp, this, &ResilientLink::giveUp);
}

MediaLink *ResilientLink::make(QObject *parent)
{
    return new ResilientLink(Environment::instance().media(), parent);
}

void ResilientLink::connectTo(const QString &address)
{
    // Only the first call counts: later tries reuse the stored address through attempt().
    if (m_inner || m_closed)
        return;
    m_address = address;
    attempt();
}

void ResilientLink::attempt()
{
    if (m_closed)
        return;
    // Each try is a connection of its own, with the session token of the moment.
    m_inner = m_factory.connection(this);
    // The handlers are in place before connectTo(), so no early answer is missed.
    connect(m_inner, &MediaLink::connected, this, &ResilientLink::onConnected);
    connect(m_inner, &MediaLink::lost, this, &ResilientLink::onBroken);
    connect(m_inner, &MediaLink::refused, this, &ResilientLink::onRefused);
    m_inner->connectTo(m_address);
}

void ResilientLink::onConnected()
{
    m_retry.reset();
    // The first time, the screen is told and opens its streams itself. On later connections the
    // screen hears nothing and the held streams are reopened here.
    if (!std::exchange(m_announced, true)) {
        Q_EMIT connected();
        return;
    }
    for (const auto &stream : std::as_const(m_streams))
        if (stream && !stream->hasInner())
            stream->reopen(*m_inner);
}

void ResilientLink::onBroken()
{
    // One break can be reported several times, by the connection and by its published streams. The
    // first report clears m_inner, so the others stop here and a single retry is scheduled.
    if (m_closed || !m_inner)
        return;
    // Streams let go of their inner ones before the connection closes, or its closing would reach
    // them as stops of their own.
    for (const auto &stream : std::as_const(m_streams))
        if (stream)
            stream->detach(MediaStream::Recovery::Reconnecting);
    MediaLink *broken = m_inner;
    m_inner = nullptr;
    disconnect(broken, nullptr, this, nullptr);
    broken->close();
    broken->deleteLater();
    m_retry.schedule();
}

// Cleartext to another host or a certificate that fails: trying again would meet the same.
void ResilientLink::onRefused(const QString &notice)
{
    // With this set, attempt() and onBroken() return at once, so no further connection is made.
    m_closed = true;
    m_retry.reset();
    Q_EMIT refused(notice);
}

void ResilientLink::giveUp()
{
    // onBroken() has already taken the inner streams away, so this only moves their recovery state
    // on to GaveUp.
    for (const auto &stream : std::as_const(m_streams))
        if (stream)
            stream->detach(MediaStream::Recovery::GaveUp);
    Q_EMIT lost();
}

MediaStream *ResilientLink::adopt(
    MediaStream *first, bool published, std::function<MediaStream *(MediaLink &)> open)
{
    // A first opening that fails is handed to the caller as null, without a retry; only streams
    // that once opened are kept alive.
    if (!first)
        return nullptr;
    auto *stream = new ResilientStream(this, published, std::move(open));
    stream->attach(first);
    m_streams.append(stream);
    return stream;
}

MediaStream *ResilientLink::publishCamera(const QString &name, QObject *preview)
{
    if (!isConnected())
        return nullptr;
    // The preview is held by a QPointer because this may run long after the first call: if it has
    // been destroyed, null is passed instead of a dangling pointer.
    return adopt(m_inner->publishCamera(name, preview), true,
        [name, shown = QPointer(preview)](
            MediaLink &link) { return link.publishCamera(name, shown); });
}

MediaStream *ResilientLink::play(const QString &name, QObject *sink, QSize size, Sound sound)
{
    if (!isConnected())
        return nullptr;
    return adopt(m_inner->play(name, sink, size, sound), false,
        [name, target = QPointer(sink), size, sound](
            MediaLink &link) { return link.play(name, target, size, sound); });
}

void ResilientLink::close()
{
    if (std::exchange(m_closed, true))
        return;
    m_retry.reset();
    // The screen closes its streams first when it needs an order; the rest end with the
    // connection, published before played, as the connection itself does.
    const auto streams = m_streams;
    // The loop runs over a copy because each stream's close() removes it from m_streams.
    for (const bool published : { true, false })
        for (const auto &stream : streams)
            if (stream && stream->isPublished() == published)
                stream->close();
    if (m_inner)
        m_inner->close();
}

void followRecovery(VideoArea &area, MediaStream *stream)
{
    if (!stream)
        return;
    // Holds the area's own notice during an outage; a null string means that none is saved. With
    // the notice "A", Reconnecting saves "A", a later GaveUp leaves it as it is, and None puts "A"
    // back and empties the store for the next outage.
    auto own = std::make_shared<QString>();
    QObject::connect(stream, &MediaStream::recoveryChanged, &area, [&area, stream, own] {
        switch (stream->recovery()) {
        case MediaStream::Recovery::None:
            area.setNotice(std::exchange(*own, QString()));
            break;
        case MediaStream::Recovery::Reconnecting:
            if (own->isNull())
                *own = area.notice();
            area.setNotice(u"Connexion vidéo perdue, reconnexion…"_s);
            break;
        case MediaStream::Recovery::GaveUp:
            if (own->isNull())
                *own = area.notice();
            area.setNotice(u"Connexion vidéo perdue"_s);
            break;
        }
    });
}
