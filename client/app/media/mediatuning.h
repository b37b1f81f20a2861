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
    /// Whether a published stream's pictures follow what the link carries (RateController):
    /// x264's quality capped by a bit rate that the link's backlog moves, a small socket send
    /// buffer so that the backlog shows in the writes rather than hiding in the kernel, and
    /// pictures that waited too long to be sent dropped. Off: quality alone, whatever the link.
    bool adaptiveRate = true;
    /// The pictures' bit rate cap moves between these (kbit/s); a stream starts at the top,
    /// which x264's quality target rarely reaches at camera sizes on a clear link.
    int floorKbps = 150;
    int ceilingKbps = 1500;
    /// SO_SNDBUF of a publishing socket once the stream is open (the kernel doubles it):
    /// about 0.25 s at 1 Mbit/s.
    int sendBufferBytes = 16384;
    /// A picture that waited longer than this to be sent is dropped (unless none went out for
    /// a second); sound never is.
    int stalePictureMs = 300;

    /// The tuning new streams take; to be changed only while no stream is being made.
    static MediaTuning &current();
};
