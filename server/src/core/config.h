#pragma once

#include <QByteArray>
#include <QString>

/// Everything the command line sets.
struct ServerConfig {
    QString listenAddress = QStringLiteral("127.0.0.1");
    quint16 port = 8700;
    QString dataDir;
    QString engine = QStringLiteral("sqlite");
    QString pgConnInfo;
    QString latestVersion = QStringLiteral("1.2.0");
    QString updateUrl;
    QString publicUrl; // empty: http://<listen>:<port>/
    QString pwhash = QStringLiteral("interactive");
    QString redisAddress; // host:port; empty keeps the live state in this process
    QString redisPrefix = QStringLiteral("velunor:"); // names this service's keys
    QString redisUser; // empty: Redis's default user
    QByteArray redisPassword; // read from a file; empty: no AUTH
    QByteArray mediaRelayKey; // lets media edges play from the origin without a member token
    int presenceSyncMs = 3000; // PostgreSQL: how often presence is shared with other processes
    qint64 replayTtlMs = 10 * 60 * 1000; // how long the first answer of a write is kept
    int replayMax = 1000; // and how many of them per member
    // Serving threads, each with its own event loop; 0: 2 on SQLite, 4 on PostgreSQL, 8 with Redis.
    int threads = 0;
    int headerTimeoutMs = 10'000; // a request's line and headers, from its first byte
    int idleTimeoutMs = 60'000; // a kept-alive connection without a request
    int maxConnections = 0; // 0: what the descriptor limit leaves
    int maxPerAddress = 256; // connections from one address; 0: no cap
    QString tlsCert; // PEM chain; with tlsKey the front speaks TLS only, else clear HTTP
    QString tlsKey; // PEM key, readable by its owner only
    QString trustedProxy; // a balancer whose X-Forwarded-For names the member's address
    int reportRetentionDays = 365; // reports about a deleted member, kept for moderation
    QString smtpUrl; // the mail relay, e.g. smtp://relay:25; empty: mails go to <data>/outbox
    QString smtpUser;
    QByteArray smtpPassword; // read from a file
    QString mailFrom = QStringLiteral("velunor <ne-pas-repondre@velunor.invalid>");
    bool logRequests = true;
    // address:port of the metrics and health answers (port 0 takes a free one); empty: none.
    QString metricsListen;
    QString logFormat = QStringLiteral("plain"); // or json: one object a line
    bool demo = false;
};
