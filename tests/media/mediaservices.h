#pragma once

#include "localmediaserver.h"
#include "serverprocess.h"

#include <QHash>
#include <QNetworkAccessManager>

#include <memory>

/// The reference server and the media server that asks it who may publish and play, both on
/// free loopback ports, and members to publish and play as: what media tests and benchmarks
/// run against.
class MediaServices {
public:
    /// Starts both; false, with the reason in error(), when one does not start. `quiet`: no
    /// line per request from the reference server.
    bool start(bool quiet = true, const QStringList &serverArguments = {});
    QString error() const { return m_error; }
    /// In a bad-network bed started with its media server (BadNet::mediaUrl()): that bed's
    /// servers, across its link, instead of servers of its own; its local authority trusted
    /// by this process's HTTPS. False outside such a bed.
    bool attachToBed();
    /// The bed's local authority (PEM), which rtmps:// connections must trust too.
    static QString bedAuthority();

    /// The media host setting that reaches the media server.
    QString mediaHost() const { return m_bedMedia.isEmpty() ? m_media.host() : m_bedMedia; }
    QUrl serviceUrl() const;
    /// The reference server's host:port, which the media servers ask.
    QString serviceHost() const;
    LocalMediaServer &media() { return m_media; }
    /// The reference server's data folder, for `velunor-server moderate`.
    QString dataPath() const { return m_server ? m_server->dataPath() : QString(); }

    /// Writes a fresh random relay key, in hex, to `folder`/relay.key for the origin and its
    /// edges; its path, or empty when it could not be written.
    static QString writeRelayKey(const QString &folder);

    /// The session token of the member `pseudo`, who is registered on the first call; empty
    /// when the server refuses.
    QByteArray token(const QString &pseudo);
    /// Signs out with the token (`coupure`), which revokes it; false when refused.
    bool signOut(const QByteArray &token);
    /// The member of `token` blocks `pseudo` (`bloquer`); false when refused.
    bool block(const QByteArray &token, const QString &pseudo);

private:
    /// The body of an operation's answer, empty unless it is a 200.
    QByteArray call(const QString &operation, const QByteArray &form, const QByteArray &token);

    std::unique_ptr<ServerProcess> m_server;
    LocalMediaServer m_media;
    QNetworkAccessManager m_network;
    QHash<QString, QByteArray> m_tokens;
    QString m_error;
    QUrl m_bedService;
    QString m_bedMedia;
};
