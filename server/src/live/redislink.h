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

/// One Redis answer, copied out of hiredis's tree.
struct RedisValue {
    bool nil = true;
    long long integer = 0;
    QByteArray text;
    QList<RedisValue> items;
};

/// Commands to one Redis server, over a connection per calling thread (a hiredis context is
/// not thread-safe; the serving threads are few and live as long as the link). A failed command
/// reconnects once, then throws StorageError.
class RedisLink {
public:
    /// `address` is host:port.
    explicit RedisLink(const QString &address);
    ~RedisLink();

    /// Connects this thread; false with `error` set when the server does not answer.
    bool check(QString *error);
    const QByteArray &host() const { return m_host; }
    int port() const { return m_port; }
    RedisValue command(const QList<QByteArray> &args);
    /// Several commands in one round trip; their answers in order.
    QList<RedisValue> pipeline(const QList<QList<QByteArray>> &commands);

private:
    struct Connection;
    redisContext *context();
    void drop();

    QByteArray m_host;
    int m_port = 0;
    QMutex m_mutex;
    QHash<Qt::HANDLE, std::shared_ptr<Connection>> m_connections; // by thread
};
