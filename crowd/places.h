#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVideoSink>

#include <functional>

class CrowdMember;
class MediaLink;
class MediaStream;
namespace ops {
struct DuoConversation;
struct RoomBoard;
struct RoomPresence;
} // namespace ops

/// Where a crowd member is; deleting it drops its timers and pending answers.
class CrowdPlace : public QObject {
    Q_OBJECT
public:
    explicit CrowdPlace(CrowdMember &member);
    /// The member goes elsewhere: what the server must be told, then the media closed.
    virtual void leave() { }
    /// The member starts nothing from now on.
    virtual void quiesce() { }

protected:
    /// The member's media connection, publishing the synthetic camera once connected; none
    /// when the camera is left out. Should the connection or the camera's stream be lost (the
    /// media server restarts), a new connection is made a moment later, and again until the
    /// server answers; `then` runs on each connection. m_link is null in between.
    bool connectMedia(std::function<void(bool published)> then);
    CrowdMember &m_member;
    MediaLink *m_link = nullptr;

private:
    void openMedia();
    void mediaLost(MediaLink *link);

    std::function<void(bool published)> m_published;
    bool m_lost = false;
};

/// The live lobby: heartbeat, the duo watch, and now and then a duo request to somebody.
class LobbyPlace final : public CrowdPlace {
    Q_OBJECT
public:
    explicit LobbyPlace(CrowdMember &member);

private:
    void ask();
    void askNow(const QString &pseudo);

    bool m_watching = false;
};

/// The chat room: present, the own camera published, a line on the board now and then,
/// someone who is there watched in a slot.
class RoomPlace final : public CrowdPlace {
    Q_OBJECT
public:
    explicit RoomPlace(CrowdMember &member);
    void leave() override;

private:
    void presence(const ops::RoomPresence &answer);
    void board(const ops::RoomBoard &answer, qint64 askedAt);
    void say(const QString &text);
    void watch(const QString &pseudo);
    /// Plays the member watched, if any, on the connection made last.
    void play();
    void unwatch();

    QStringList m_present;
    bool m_greets = false; ///< from the second presence list on
    QString m_watched;
    bool m_choosing = false;
    QPointer<MediaStream> m_slot;
    QVideoSink m_sink;
};

/// A duo: its three polls, the own camera, a line or two, then the member leaves.
class DuoPlace final : public CrowdPlace {
    Q_OBJECT
public:
    DuoPlace(CrowdMember &member, const QString &partner);
    void leave() override;
    /// Leaves soon, once the partner has had time to read the last lines.
    void quiesce() override;

private:
    void conversation(const ops::DuoConversation &answer, qint64 askedAt);
    void partnerLeft();

    QString m_partner;
    bool m_over = false;
};
