#pragma once

#include "app/transport.h"

#include <QByteArray>

namespace ops {

/// An operation whose answer the screen reads: its request and the decoder of its answer.
/// Decoders are total: an answer of the wrong shape gives the answer's "nothing usable" state.
template <typename Answer> struct Call {
    Request request;
    Answer (*decode)(const QByteArray &body);
};

/// A request that only reads.
inline Request reading(Operation operation, Params params = {})
{
    return { std::move(operation), std::move(params), false };
}

/// A request that changes something on the server (see Request::writes).
inline Request writing(Operation operation, Params params = {})
{
    return { std::move(operation), std::move(params), true };
}

} // namespace ops
