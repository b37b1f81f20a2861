#pragma once

#include "core/httpfront.h"
#include "core/operation.h"
#include "core/reply.h"
#include "storage/database.h"

#include <QHttpServerResponse>

/// Helpers of the account operations.
namespace AccountCare {

/// Runs the storage part of a slow operation on the serving thread, faults included; its
/// writes commit with the answer kept for a resend.
template <typename Work> void finish(const Respond &respond, Work work)
{
    respond.finish([&]() -> QHttpServerResponse {
        try {
            return work();
        } catch (const StorageError &) {
            return Reply::error(QHttpServerResponse::StatusCode::InternalServerError,
                QStringLiteral("stockage indisponible"));
        }
    });
}

/// 429 with the wait in whole seconds.
QHttpServerResponse throttled(qint64 retryAfterMs);
/// `{"ok":0,"erreur":field}`.
QHttpServerResponse refused(const QString &field);

} // namespace AccountCare
