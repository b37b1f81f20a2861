#pragma once

#include "transport.h"

#include <memory>

/// The transport the screens use: the installed one, watched for the end of the session. A
/// request of the session that the server answers 401 (the token revoked by a suspension, a
/// sign-out on another device, a password changed elsewhere) ends it in one place: the token
/// and the member record go, and the member is back on the sign-in screen with a notice.
class SessionTransport final : public Transport {
public:
    explicit SessionTransport(std::shared_ptr<Transport> inner)
        : m_inner(std::move(inner))
    {
    }
    Reply *send(const Request &request) override;
    void setToken(const QByteArray &token) override { m_inner->setToken(token); }
    QByteArray token() const override { return m_inner->token(); }

    /// The member's session is over: the member record goes and he is back on the sign-in
    /// screen with that notice, once the handlers running now have returned.
    static void endSession(const QString &notice);

private:
    void revoked(const QByteArray &token);

    std::shared_ptr<Transport> m_inner;
};
