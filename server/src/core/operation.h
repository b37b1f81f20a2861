#pragma once

#include "params.h"

#include <QHttpServerResponse>
#include <QString>

#include <functional>
#include <vector>

class Respond;
struct Services;

/// One request as a handler sees it: its fields, the member the token names (0 when the
/// operation needs none), the caller's address and the raw token.
struct Call {
    const Params &params;
    qint64 member;
    QString address;
    QString token;
    Services &services;
    /// Names a request sent with an Idempotency-Key (empty without): what it writes outside
    /// the database can be made to happen once however often it runs.
    QByteArray requestId = {};
};

using Handler = std::function<QHttpServerResponse(Call &)>;
/// A handler whose answer comes later, from slow work off the serving thread.
using AsyncHandler = std::function<void(Call &, const Respond &)>;

/// Where an operation runs. Polls and reads run on the serving threads; writes, sign-ins and
/// uploads on pools of their own, so that their commits, hashes and decoding never hold a poll.
enum class Pool { Serving, Writes, SignIn, Upload };

/// One named operation: its path under /api/, whether it needs a token, its handler.
struct Operation {
    QString path;
    bool needsToken = true;
    Handler handler;
    AsyncHandler asyncHandler;
    qsizetype maxBody = 64 * 1024;
    /// A resend with the same Idempotency-Key gets the first answer instead of running again.
    bool remembersAnswer = false;
    Pool pool = Pool::Serving;
};

using Operations = std::vector<Operation>;

/// An operation of the signed-in member.
inline Operation memberOp(const QString &path, Handler handler, qsizetype maxBody = 64 * 1024)
{
    Operation op;
    op.path = path;
    op.handler = std::move(handler);
    op.maxBody = maxBody;
    return op;
}

/// An operation that needs no token (before sign-in).
inline Operation publicOp(const QString &path, Handler handler, AsyncHandler slow = {})
{
    Operation op;
    op.path = path;
    op.needsToken = false;
    op.handler = std::move(handler);
    op.asyncHandler = std::move(slow);
    if (op.asyncHandler)
        op.pool = Pool::SignIn;
    return op;
}

/// An operation that writes: its resends are answered, not applied again.
inline Operation remembered(Operation op)
{
    op.remembersAnswer = true;
    if (op.pool == Pool::Serving)
        op.pool = Pool::Writes;
    return op;
}

/// An upload: decoded and checked on a small pool of its own.
inline Operation upload(Operation op)
{
    op.pool = Pool::Upload;
    return op;
}

// Each area adds its operations.
void addShellOperations(Operations &ops);
void addAccountOperations(Operations &ops);
void addLiveOperations(Operations &ops);
void addDuoOperations(Operations &ops);
void addChatroomOperations(Operations &ops);
void addMemberListOperations(Operations &ops);
void addMailOperations(Operations &ops);
void addProfileOperations(Operations &ops);
void addSafetyOperations(Operations &ops);
void addAccountCareOperations(Operations &ops);
void addExportOperations(Operations &ops);
void addPasswordResetOperations(Operations &ops);
