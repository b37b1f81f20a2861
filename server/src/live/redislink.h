#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

struct redisContext;
struct redisReply;
struct timeval;

/// Where a Redis server is, and who this service is to it.
struct RedisEndpoint {
    QByteArray host;
    int port = 0;
    QByteArray user; ///< empty: Redis's default user
    QByteArray password; ///< empty: no AUTH

    /// `address` is host:port.
    static RedisEndpoint parse(
        const QString &address, QByteArray user = {}, QByteArray password = {});
    /// A new connection, signed in when a password is set; null with `error` set (never the
    /// password) when the server does not answer or refuses the credentials.
    redisContext *connect(const timeval &timeout, QByteArray *error) const;
};

/// One Redis answer, copied out of hiredis's tree.
struct RedisValue {
    bool nil = true;
    long long integer = 0;
    QByteArray text;
    QList<RedisValue> items;
};

/// Commands to one Redis server, over a connection per calling thread (a hiredis context is
/// not thread-safe; the serving threads are few and live as long as the link). A failed command
/// reconnects once, then throws StorageError; a connection that cannot be made is tried again
/// on a later command, at most once per RetryMs.
class RedisLink {
public:
    static constexpr int RetryMs = 500;
    explicit RedisLink(RedisEndpoint endpoint);
    ~RedisLink();

    /// Connects this thread; false with `error` set when the server does not answer.
    bool check(QString *error);
    const RedisEndpoint &endpoint() const { return m_endpoint; }
    RedisValue command(const QList<QByteArray> &args);
    /// Several commands in one round trip; their answers in order.
    QList<RedisValue> pipeline(const QList<QList<QByteArray>> &commands);

private:
    struct Connection;
    redisContext *context();
    void drop();

    const RedisEndpoint m_endpoint;
    QMutex m_mutex;
    QHash<Qt::HANDLE, std::shared_ptr<Connection>> m_connections; // by thread
};
