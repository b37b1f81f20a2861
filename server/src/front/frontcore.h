#pragma once

#include "connections.h"
#include "core/httpfront.h"
#include "tls.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <memory>
#include <vector>

/// What the sessions of one front share.
struct FrontCore {
    FrontCore(FrontLimits l, HttpFront::Handler h, HttpFront::BodyLimit b, int maxConnections)
        : limits(l)
        , handler(std::move(h))
        , bodyLimit(std::move(b))
        , connections(maxConnections, l.maxPerAddress)
    {
    }
    const FrontLimits limits;
    const HttpFront::Handler handler;
    const HttpFront::BodyLimit bodyLimit;
    Connections connections;
    std::atomic<bool> stopping = false;
    /// No more connections: answers end theirs, idle ones close.
    std::atomic<bool> draining = false;
    std::atomic<bool> refusing = false; ///< the listening socket is closed
    /// Requests from their first byte to the end of their answer.
    std::atomic<int> inHand = 0;
    std::unique_ptr<TlsContext> tls; ///< null: clear HTTP
    // Last: handlers still queued at the end hold sessions, which use the members above.
    /// One event loop per serving thread, each run by its thread alone.
    std::vector<std::unique_ptr<boost::asio::io_context>> loops;
};
