#pragma once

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
    int presenceSyncMs = 3000; // PostgreSQL: how often presence is shared with other processes
    qint64 replayTtlMs = 10 * 60 * 1000; // how long the first answer of a write is kept
    int replayMax = 10000; // and how many of them
    int threads = 4; // serving threads, each with its own connections and database link
    bool logRequests = true;
    bool demo = false;
};
