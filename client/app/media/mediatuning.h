#pragma once

#include <QByteArray>

/// How streams are encoded and opened: what a viewer joining a running stream waits for
/// against what the stream costs. Each stream takes the current tuning when it is made.
struct MediaTuning {
    /// A viewer who joins waits for the next key picture: at most this long.
    int keyIntervalMs = 270;
    /// x264's speed preset. Faster than this spends more bits on the frequent key pictures
    /// than the short interval can afford.
    QByteArray preset = "veryfast";
    /// Whether a player probes the stream's format rather than naming it.
    bool probeFormat = false;
    /// Whether a player's small RTMP requests go out at once (TCP_NODELAY).
    bool tcpNoDelay = true;
    /// The authorities (a PEM file) an rtmps:// server's certificate is checked against;
    /// empty: the system's. The certificate is always checked, its name against the host's.
    QByteArray caFile;

    /// The tuning new streams take; to be changed only while no stream is being made.
    static MediaTuning &current();
};
