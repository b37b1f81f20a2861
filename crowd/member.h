#pragma once

#include "app/ops/call.h"
#include "app/scheduler.h"
#include "behaviour.h"

#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcCrowd)

class MediaFactory;
class Tally;
class Inbox;
class Postbox;
class Visits;

/// What a crowd member reaches the outside through.
struct CrowdLinks {
    std::shared_ptr<Transport> transport; ///< carries the member's own token
    Scheduler *scheduler = nullptr;
    MediaFactory *media = nullptr; ///< none: the synthetic camera is left out
    QString mediaAddress; ///< the media server's address, as the screens build it
    Tally *tally = nullptr; ///< none outside a load run
    /// Whether the member plays with that member (answers him, asks him, watches him).
    std::function<bool(const QString &pseudo)> playsWith;
};

/// One member of the crowd, signed in: it is in the lobby or the chat room (its home), or in
/// a duo, and follows its behaviour table there. Each place is an object of its own whose
/// deletion drops its timers and pending answers; live messages, mail and crushes are handled
/// whatever the place, except in a duo.
class CrowdMember : public QObject {
    Q_OBJECT
public:
    enum class Place { Away, Lobby, Room, Duo };
    using FailureHandler = std::function<void(const Failure &failure)>;

    CrowdMember(
        const Behaviour &behaviour, quint32 seed, CrowdLinks links, QObject *parent = nullptr);
    ~CrowdMember() override;

    const Behaviour &behaviour() const { return m_behaviour; }
    const QString &pseudo() const { return m_behaviour.pseudo; }
    const CrowdLinks &links() const { return m_links; }
    Place place() const { return m_place; }
    /// In the lobby or the room: messages and mail are read, a duo can be taken.
    bool atHome() const { return m_place == Place::Lobby || m_place == Place::Room; }

    /// Starts at home; the transport already carries the member's token.
    void start();
    /// From now on the member starts nothing: no message, request, line or mail; a duo ends
    /// a few seconds later, so that what is on its way still reaches the member at home.
    void quiesce();
    bool quiet() const { return m_quiet; }
    /// Leaves the duo or the room, then signs out; `done` runs once the server has answered.
    void stop(const std::function<void()> &done);

    /// Back to the lobby or the room.
    void goHome();
    /// Into a duo with `partner`, who asked for it or accepted it.
    void joinDuo(const QString &partner);
    /// Accepts the duo that `auteur` asked for, leaving the room first when there; `then`
    /// tells whether the duo began (if not, the member is back home).
    void acceptDuo(const QString &auteur, const std::function<void(bool joined)> &then);
    /// The connected members it plays with, from the lobby's last list.
    const QStringList &people() const { return m_people; }
    void refreshPeople();
    /// One of people(), none when nobody is there.
    QString somebody();
    /// Someone wrote or asked: a visit to his profile now and then.
    void noticed(const QString &pseudo);

    // For the member's places and parts.
    template <typename Answer, typename OnAnswer>
    void call(QObject *scope, const ops::Call<Answer> &operation, OnAnswer onAnswer,
        const FailureHandler &onFailure = {})
    {
        track(
            m_links.transport->send(operation.request), scope,
            [decode = operation.decode, onAnswer = std::move(onAnswer)](
                const QByteArray &body) { onAnswer(decode(body)); },
            onFailure);
    }
    /// A write that outlives the place it was sent from; `done` tells whether it was stored.
    void fire(const Request &request, const std::function<void(bool stored)> &done = {});
    /// Runs `fn` once after `ms`, unless `scope` has gone.
    void after(QObject *scope, int ms, const std::function<void()> &fn);
    /// Runs `fn` every `ms` while `scope` lives; the first run one period from now.
    void every(QObject *scope, int ms, const std::function<void()> &fn);
    /// Runs `fn` again and again, each time after a delay drawn from `span` (never: not at all).
    void repeat(QObject *scope, Span span, const std::function<void()> &fn);
    int draw(Span span);
    bool chance(double p);
    /// One of the phrases, with "{partenaire}" filled in.
    QString say(const QStringList &phrases, const QString &partner);
    /// The phrase of that turn, in the list's order (a conversation's lines).
    QString sayInTurn(const QStringList &phrases, int turn, const QString &partner);
    /// The text as the load run marks it (unchanged outside one).
    QString mark(int kind, const QString &text, const QString &to);
    void tallySent(const QString &text, bool stored);
    void tallyReceived(const QString &text, const QString &copy);
    qint64 tallyNow() const;
    void tallyDuoRead(const QString &partner, qint64 askedAt);
    void tallyRoomRead(qint64 askedAt);

Q_SIGNALS:
    void placeChanged();

private:
    void track(Reply *reply, QObject *scope,
        const std::function<void(const QByteArray &)> &onAnswer, const FailureHandler &onFailure);
    void enter(Place place, QObject *scope);
    void leavePlace();

    Behaviour m_behaviour;
    CrowdLinks m_links;
    QRandomGenerator m_random;
    Place m_place = Place::Away;
    QObject *m_scope = nullptr;
    bool m_quiet = false;
    bool m_stopping = false;
    QStringList m_people;
    QHash<const QStringList *, QString> m_lastSaid;
    Inbox *m_inbox = nullptr;
    Postbox *m_postbox = nullptr;
    Visits *m_visits = nullptr;
};
