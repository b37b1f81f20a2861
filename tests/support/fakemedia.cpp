/*
 * Imitates media connections without a network: a link opens streams once succeed() has marked it
 * connected, and connecting, opening and closing are written through record() into the log of the
 * FakeMedia that made the link. FakeMedia keeps guarded pointers to links and streams for the test
 * to look up, and must itself outlive the links, which write to it.
 */
#include "fakemedia.h"

using namespace Qt::StringLiterals;

FakeStream::FakeStream(FakeMediaLink *link, const QString &event)
    : MediaStream(link)
    , m_link(link)
    , m_event(event)
{
}

void FakeStream::close()
{
    // A stream the test closed earlier is closed again by its link; the flag keeps that second
    // call out of the log.
    if (std::exchange(m_closed, true))
        return;
    m_link->record(u"close "_s + m_event.section(u' ', 0, 1));
    setShowing(false);
}

MediaLink *FakeMedia::connection(QObject *parent)
{
    auto *link = new FakeMediaLink(this, parent);
    m_links.append(link);
    return link;
}

FakeStream *FakeMedia::stream(const QString &event) const
{
    // Searched from the newest, since one event text can be opened more than once; deleted streams
    // read as null and are passed over.
    for (auto it = m_streams.crbegin(); it != m_streams.crend(); ++it)
        if (*it && (*it)->event() == event)
            return *it;
    return nullptr;
}

void FakeMediaLink::record(const QString &event)
{
    m_media->log.append(event);
    if (m_media->observer)
        m_media->observer(event);
}

void FakeMediaLink::succeed()
{
    m_connected = true;
    Q_EMIT connected();
}

void FakeMediaLink::connectTo(const QString &address)
{
    record(u"connect "_s + address);
}

FakeStream *FakeMediaLink::open(const QString &event)
{
    record(event);
    auto *stream = new FakeStream(this, event);
    m_media->m_streams.append(stream);
    return stream;
}

MediaStream *FakeMediaLink::publishCamera(const QString &name, QObject *)
{
    if (!m_connected || !m_media->camera)
        return nullptr;
    FakeStream *stream = open(u"publish "_s + name);
    m_published.append(stream);
    return stream;
}

MediaStream *FakeMediaLink::play(const QString &name, QObject *, QSize size, Sound sound)
{
    if (!m_connected)
        return nullptr;
    FakeStream *stream
        = open(u"play %1 %2 %3x%4"_s.arg(name, sound == Sound::Played ? u"sound"_s : u"nosound"_s,
            QString::number(size.width()), QString::number(size.height())));
    m_played.append(stream);
    return stream;
}

void FakeMediaLink::close()
{
    if (std::exchange(m_closed, true))
        return;
    // As the real connection does: published streams, then played ones, then itself.
    for (FakeStream *stream : std::as_const(m_published))
        stream->close();
    for (FakeStream *stream : std::as_const(m_played))
        stream->close();
    // Cleared before the last entry, so an observer of it sees a link no longer connected.
    m_connected = false;
    record(u"close connection"_s);
}
