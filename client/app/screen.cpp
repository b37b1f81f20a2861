/*
 * Runs the life of a screen: start() makes it live once, and remove() ends it for good, stopping
 * its timers and aborting its replies. Callbacks of requests, timers and settled writes check
 * m_live first, so none runs on an ended screen. Writes made with send() go through PendingWrites
 * instead and are not among the replies that remove() aborts.
 */
#include "screen.h"

#include "environment.h"
#include "ops/shell.h"
#include "pendingwrites.h"
#include "popup/alert.h"
#include "scheduler.h"
#include "screenstack.h"
#include "transportsecurity.h"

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
    // A screen lives once: after remove(), m_ended keeps it from starting again.
    if (m_live || m_ended)
        return;
    m_data = data;
    // Set before created(), because request() ignores calls on a screen that is not live.
    m_live = true;
    ScreenStack::instance().attach(this);
    Q_EMIT liveChanged();
    created();
}

void Screen::remove()
{
    if (!m_live)
        return;
    // Cleared first, so that nothing set off by the aborts below reaches a handler.
    m_live = false;
    m_ended = true;
    for (Timer *timer : std::as_const(m_timers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_timers.clear();
    for (Reply *reply : std::as_const(m_replies)) {
        reply->abort();
        reply->deleteLater();
    }
    m_replies.clear();
    if (m_awaited > 0)
        setAwaited(-m_awaited);
    // Lets removed() still send last writes although the screen is no longer live; request() stays
    // refused.
    m_removing = true;
    removed();
    m_removing = false;
    Q_EMIT liveChanged();
}

void Screen::send(const Request &request)
{
    if (m_live || m_removing)
        PendingWrites::instance().send(request);
}

void Screen::sendWithAnswer(const Request &request, const Handler &handler)
{
    if (m_live || m_removing)
        PendingWrites::instance().send(request, handler);
}

void Screen::request(
    const Request &request, Handler handler, FailureHandler onFailure, bool awaited)
{
    if (!m_live)
        return;
    Reply *reply = Environment::instance().transport().send(request);
    reply->setParent(this);
    m_replies.append(reply);
    if (awaited)
        setAwaited(+1);
    // Runs before the handler, so a handler that ends the screen no longer finds this reply in the
    // list. Deletion is deferred because the reply is still emitting its signal.
    auto forget = [this, reply, awaited] {
        m_replies.removeOne(reply);
        reply->deleteLater();
        if (awaited)
            setAwaited(-1);
    };
    connect(reply, &Reply::finished, this,
        [this, forget, handler = std::move(handler)](const QByteArray &body) {
            forget();
            if (m_live)
                handler(body);
        });
    connect(reply, &Reply::failed, this,
        [this, forget, awaited, onFailure = std::move(onFailure)](const Failure &failure) {
            forget();
            // Compared after the failure handler to see whether it showed an alert: if the count
            // went from 3 to 4, the screen adds no notice of its own.
            const int alerts = m_alerts;
            if (onFailure && m_live)
                onFailure(failure);
            // A handler that said nothing of it leaves the notice to the screen.
            if (m_live && failure.kind == Failure::Insecure)
                insecure(failure, m_alerts == alerts, awaited);
        });
}

void Screen::setAwaited(int change)
{
    const bool wasBusy = isBusy();
    m_awaited += change;
    // Signals only when the busy state flips, not at each change of the count.
    if (wasBusy != isBusy())
        Q_EMIT busyChanged();
}

void Screen::afterWrites(std::function<void()> then)
{
    PendingWrites::instance().whenSettled(this, [this, then = std::move(then)] {
        if (m_live)
            then();
    });
}

// The timer is returned stopped, for the caller to start. Being in m_timers, it is stopped by
// remove() and by insecure().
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
    makeTimer(2000, [this] { send(ops::deconnexion()); })->start();
}

void Screen::open(const QString &kind, const Record &data)
{
    ScreenStack::instance().open(kind, data);
}

void Screen::insecure(const Failure &failure, bool tell, bool awaited)
{
    // Each new attempt would meet the same refusal: the polls stop (nothing falls back to clear
    // text), and the member hears of it once from them, and each time from what he asked for.
    for (Timer *timer : std::as_const(m_timers))
        timer->stop();
    // The exchange comes first so that the flag is set even when nothing is told here. After that,
    // a failed poll stays silent while an awaited request still alerts, unless its handler already
    // did.
    if ((!std::exchange(m_insecure, true) || awaited) && tell)
        alert(insecureNotice(failure));
}

QString Screen::insecureNotice(const Failure &failure)
{
    return failure.cleartext ? transportsecurity::cleartextNotice()
                             : transportsecurity::insecureNotice();
}

Alert *Screen::alert(const QString &message)
{
    // Counted for request(), which uses it to avoid a second notice for the same failure.
    ++m_alerts;
    Alert *popup = Alert::show(this, message);
    popup->setWidth(200);
    return popup;
}
