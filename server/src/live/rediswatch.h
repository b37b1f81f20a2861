#pragma once

#include "redislink.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>

struct redisContext;

/// One Redis channel listened to on a thread and connection of its own (a subscribed connection
/// takes no other command), connecting again whenever it drops. What is published while it is not
/// subscribed is lost to it: `joined` tells that it is subscribed again, `lost` that it no longer
/// is, so that its owner can forget what those messages would have told it.
class RedisWatch {
public:
    struct Handlers {
        std::function<void(const QByteArray &message)> message;
        std::function<void()> joined;
        std::function<void()> lost;
    };
    static constexpr int RetryMs = 200;

    /// The thread starts at once.
    RedisWatch(RedisEndpoint endpoint, QByteArray channel, Handlers handlers);
    ~RedisWatch();
    RedisWatch(const RedisWatch &) = delete;
    RedisWatch &operator=(const RedisWatch &) = delete;

private:
    void run();
    void listen();
    bool subscribe(redisContext *c);

    RedisEndpoint m_endpoint;
    QByteArray m_channel;
    Handlers m_handlers;
    bool m_subscribed = false; // the thread's own
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};
