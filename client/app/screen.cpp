#include "screen.h"

#include "environment.h"
#include "popup/alert.h"
#include "scheduler.h"
#include "screenstack.h"

Screen::Screen(QObject *parent)
    : QObject(parent)
{
}

Screen::~Screen()
{
    remove();
}

void Screen::componentComplete()
{
    start(ScreenStack::instance().currentData());
}

void Screen::start(const Record &data)
{
    if (m_live || m_ended)
        return;
    m_data = data;
    m_live = true;
    ScreenStack::instance().attach(this);
    Q_EMIT liveChanged();
    created();
}

void Screen::remove()
{
    if (!m_live)
        return;
    m_live = false;
    m_ended = true;
    for (Timer *timer : std::as_const(m_timers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_timers.clear();
    m_heartbeat = nullptr;
    for (Reply *reply : std::as_const(m_replies)) {
        reply->abort();
        reply->deleteLater();
    }
    m_replies.clear();
    removed();
    Q_EMIT liveChanged();
}

void Screen::send(
    const Operation &operation, const Params &params, Handler handler, FailureHandler onFailure)
{
    if (!m_live)
        return;
    Reply *reply = Environment::instance().transport().send({ operation, params });
    if (!handler && !onFailure) {
        // Fire-and-forget: screens often leave right after sending one (a message, a refusal),
        // so it must not be dropped with the screen; there is no answer to keep from it.
        connect(reply, &Reply::finished, reply, &QObject::deleteLater);
        connect(reply, &Reply::failed, reply, &QObject::deleteLater);
        return;
    }
    reply->setParent(this);
    m_replies.append(reply);
    auto forget = [this, reply] {
        m_replies.removeOne(reply);
        reply->deleteLater();
    };
    connect(reply, &Reply::finished, this,
        [this, forget, handler = std::move(handler)](const QByteArray &body) {
            forget();
            if (handler && m_live)
                handler(body);
        });
    connect(reply, &Reply::failed, this, [this, forget, onFailure] {
        forget();
        if (onFailure && m_live)
            onFailure();
    });
}

Timer *Screen::makeTimer(int intervalMs, std::function<void()> tick, bool singleShot)
{
    Timer *timer = Environment::instance().scheduler().createTimer(intervalMs, singleShot, this);
    connect(timer, &Timer::timeout, this, [this, tick = std::move(tick)] {
        if (m_live)
            tick();
    });
    m_timers.append(timer);
    return timer;
}

void Screen::startHeartbeat()
{
    if (!m_heartbeat)
        m_heartbeat = makeTimer(2000, [this] { send(QStringLiteral("deconnexion")); });
    m_heartbeat->start();
}

void Screen::stopHeartbeat()
{
    if (m_heartbeat)
        m_heartbeat->stop();
}

void Screen::open(const QString &kind, const Record &data)
{
    ScreenStack::instance().open(kind, data);
}

Alert *Screen::alert(const QString &message)
{
    Alert *popup = Alert::show(this, message);
    popup->setWidth(200);
    return popup;
}
