/*
 * Moves one member between the lobby, the room and a duo, and gives its parts the means to send
 * requests, set timers, draw and count. Each move goes through leavePlace() and then enter(), with
 * the member Away in between. Timers and the answers to call() are tied to a scope object and
 * dropped once it is gone or left, while fire() reports back whatever the place. All draws share
 * one seeded generator, so changing their number or order changes the rest of a run.
 */
#include "member.h"

#include "app/ops/live.h"
#include "app/ops/shell.h"
#include "app/ops/wire.h"
#include "inbox.h"
#include "places.h"
#include "postbox.h"
#include "tally.h"
#include "visits.h"

using namespace Qt::StringLiterals;

// Debug messages are off by default at this level, so the failures logged by fire() show only when
// the category is turned up.
Q_LOGGING_CATEGORY(lcCrowd, "velunor.crowd", QtInfoMsg)

namespace {

/// A place that the member has left: its late ticks and answers are not acted upon, though
/// the object itself goes only once the event loop comes back.
bool isLive(const QPointer<QObject> &scope)
{
    if (!scope)
        return false;
    const auto *place = qobject_cast<const CrowdPlace *>(scope.data());
    // A scope that is not a place, such as the inbox or the member itself, counts as live until it
    // is destroyed.
    return !place || !place->property("left").toBool();
}

} // namespace

CrowdMember::CrowdMember(
    const Behaviour &behaviour, quint32 seed, CrowdLinks links, QObject *parent)
    : QObject(parent)
    , m_behaviour(behaviour)
    , m_links(std::move(links))
    , m_random(seed)
{
    m_inbox = new Inbox(*this);
    m_postbox = new Postbox(*this);
    m_visits = new Visits(*this);
}

CrowdMember::~CrowdMember() = default;

void CrowdMember::start()
{
    m_inbox->start();
    m_postbox->start();
    m_visits->start();
    every(this, m_behaviour.lobbyRefreshMs, [this] {
        if (atHome())
            refreshPeople();
    });
    goHome();
}

void CrowdMember::quiesce()
{
    m_quiet = true;
    if (m_scope)
        static_cast<CrowdPlace *>(m_scope)->quiesce();
}

void CrowdMember::stop(const std::function<void()> &done)
{
    // Set before leaving, so that a late answer, to acceptDuo() for instance, cannot open a new
    // place through goHome() or joinDuo(). `done` also runs when signing out fails.
    m_quiet = m_stopping = true;
    leavePlace();
    fire(ops::coupure(), [done](bool) { done(); });
}

void CrowdMember::goHome()
{
    if (m_stopping)
        return;
    // Left before the next place is built: a duo's farewell goes out ahead of the first requests
    // of the new place's constructor.
    leavePlace();
    if (m_behaviour.room)
        enter(Place::Room, new RoomPlace(*this));
    else
        enter(Place::Lobby, new LobbyPlace(*this));
}

void CrowdMember::joinDuo(const QString &partner)
{
    if (m_stopping)
        return;
    qCInfo(lcCrowd).noquote() << pseudo() << "in a duo with" << partner;
    leavePlace();
    enter(Place::Duo, new DuoPlace(*this, partner));
}

void CrowdMember::acceptDuo(const QString &auteur, const std::function<void(bool joined)> &then)
{
    leavePlace();
    // Sent with fire() because the place just left would drop the answer. If stop() came
    // meanwhile, joinDuo() and goHome() do nothing, but `then` still runs.
    fire(ops::acceptationduo(auteur), [this, auteur, then](bool stored) {
        if (stored)
            joinDuo(auteur);
        else
            goHome(); // he is in another duo, or gave up asking
        then(stored);
    });
}

void CrowdMember::enter(Place place, QObject *scope)
{
    m_place = place;
    m_scope = scope;
    Q_EMIT placeChanged();
}

void CrowdMember::leavePlace()
{
    QObject *old = std::exchange(m_scope, nullptr);
    m_place = Place::Away;
    if (!old)
        return;
    // Marked before leave(), so that closing the media link there is not taken for a lost
    // connection and retried.
    old->setProperty("left", true);
    static_cast<CrowdPlace *>(old)->leave();
    // Not deleted here: the place may be the one calling.
    old->deleteLater();
}

void CrowdMember::refreshPeople()
{
    call(this, ops::dialoguedirect(), [this](const ops::Lobby &lobby) {
        QStringList people;
        for (const Record &row : lobby.connectes) {
            const QString other = row.value(wire::pseudo).toString();
            if (other != pseudo() && m_links.playsWith(other))
                people << other;
        }
        m_people = people;
    });
}

QString CrowdMember::somebody()
{
    return m_people.isEmpty() ? QString() : m_people.at(m_random.bounded(m_people.size()));
}

void CrowdMember::noticed(const QString &pseudo)
{
    m_visits->noticed(pseudo);
}

void CrowdMember::track(Reply *reply, QObject *scope,
    const std::function<void(const QByteArray &)> &onAnswer, const FailureHandler &onFailure)
{
    const QPointer<QObject> guard(scope);
    // The reply goes with its scope, but a place that was left lives on until the event loop
    // returns; the guard covers that gap.
    reply->setParent(scope);
    connect(reply, &Reply::finished, this, [reply, guard, onAnswer](const QByteArray &body) {
        reply->deleteLater();
        if (isLive(guard))
            onAnswer(body);
    });
    connect(reply, &Reply::failed, this, [reply, guard, onFailure](const Failure &failure) {
        reply->deleteLater();
        if (isLive(guard) && onFailure)
            onFailure(failure);
    });
}

void CrowdMember::fire(const Request &request, const std::function<void(bool stored)> &done)
{
    Reply *reply = m_links.transport->send(request);
    reply->setParent(this);
    connect(reply, &Reply::finished, this, [reply, done](const QByteArray &) {
        reply->deleteLater();
        if (done)
            done(true);
    });
    connect(reply, &Reply::failed, this, [this, reply, done, request](const Failure &failure) {
        reply->deleteLater();
        qCDebug(lcCrowd).noquote()
            << pseudo() << request.operation.path << "failed" << failure.kind << failure.httpStatus;
        if (done)
            done(false);
    });
}

void CrowdMember::after(QObject *scope, int ms, const std::function<void()> &fn)
{
    Timer *timer = m_links.scheduler->createTimer(ms, true, scope);
    const QPointer<QObject> guard(scope);
    connect(timer, &Timer::timeout, timer, [timer, guard, fn] {
        timer->deleteLater();
        if (isLive(guard))
            fn();
    });
    timer->start();
}

void CrowdMember::every(QObject *scope, int ms, const std::function<void()> &fn)
{
    if (ms <= 0)
        return;
    Timer *timer = m_links.scheduler->createTimer(ms, false, scope);
    const QPointer<QObject> guard(scope);
    connect(timer, &Timer::timeout, timer, [guard, fn] {
        if (isLive(guard))
            fn();
    });
    timer->start();
}

void CrowdMember::repeat(QObject *scope, Span span, const std::function<void()> &fn)
{
    if (span.never())
        return;
    // The next delay is drawn only after `fn` has run. If `fn` made the member leave this place,
    // the new timer is still set but isLive() stops it.
    after(scope, draw(span), [this, scope, span, fn] {
        fn();
        repeat(scope, span, fn);
    });
}

int CrowdMember::draw(Span span)
{
    // Both bounds can come up, hence the + 1: 3000 to 7000 calls bounded(3000, 7001). Equal or
    // reversed bounds give minMs without using up a draw.
    return span.maxMs <= span.minMs ? span.minMs
                                    : int(m_random.bounded(span.minMs, span.maxMs + 1));
}

bool CrowdMember::chance(double p)
{
    // generateDouble() stays below 1, so a chance of 1.0 always succeeds and 0 never does.
    return m_random.generateDouble() < p;
}

QString CrowdMember::say(const QStringList &phrases, const QString &partner)
{
    if (phrases.isEmpty())
        return u"Coucou"_s;
    // Not the same phrase twice in a row from one list.
    qsizetype pick = m_random.bounded(phrases.size());
    // Steps 1 to size - 1 places on, never back to the same index: with three phrases and pick 2,
    // the result is 0 or 1. The last phrase is remembered by the list's address, so callers must
    // pass a lasting list, not a temporary.
    if (phrases.size() > 1 && phrases.at(pick) == m_lastSaid.value(&phrases))
        pick = (pick + 1 + m_random.bounded(phrases.size() - 1)) % phrases.size();
    m_lastSaid.insert(&phrases, phrases.at(pick));
    return QString(phrases.at(pick)).replace(u"{partenaire}"_s, partner);
}

QString CrowdMember::sayInTurn(const QStringList &phrases, int turn, const QString &partner)
{
    if (phrases.isEmpty())
        return u"Coucou"_s;
    // Wraps round when there are more turns than phrases: with three, turn 4 gives the second.
    return QString(phrases.at(turn % phrases.size())).replace(u"{partenaire}"_s, partner);
}

QString CrowdMember::mark(int kind, const QString &text, const QString &to)
{
    // Callers must send the returned text and hand that same text to tallySent(), since a tally
    // may have changed it.
    return m_links.tally ? m_links.tally->mark(Tally::Kind(kind), text, pseudo(), to) : text;
}

void CrowdMember::tallySent(const QString &text, bool stored)
{
    if (m_links.tally)
        m_links.tally->sent(text, stored);
}

void CrowdMember::tallyReceived(const QString &text, const QString &copy)
{
    if (m_links.tally)
        m_links.tally->received(text, pseudo(), copy);
}

qint64 CrowdMember::tallyNow() const
{
    return m_links.tally ? m_links.tally->now() : 0;
}

void CrowdMember::tallyDuoRead(const QString &partner, qint64 askedAt)
{
    if (m_links.tally)
        m_links.tally->duoRead(pseudo(), partner, askedAt);
}

void CrowdMember::tallyRoomRead(qint64 askedAt)
{
    if (m_links.tally)
        m_links.tally->roomRead(pseudo(), askedAt);
}
