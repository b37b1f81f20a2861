#pragma once

#include "app/transport.h"

#include <QPointer>
#include <QVariant>

/// Records every request; a test answers, fails or never answers each one.
class FakeTransport final : public Transport {
public:
    struct Sent {
        Request request;
        QPointer<Reply> reply;
        bool aborted() const { return reply.isNull() || reply->property("aborted").toBool(); }
    };

    ~FakeTransport() override;
    Reply *send(const Request &request) override;
    void setToken(const QByteArray &token) override { m_token = token; }
    QByteArray token() const override { return m_token; }

    const QList<Sent> &sent() const { return m_sent; }
    /// Operation names sent so far, in order.
    QStringList names() const;
    int count(const QString &name) const;
    /// The last request of that name, or nullptr.
    const Sent *last(const QString &name) const;
    QString param(const Sent &sent, const QString &key) const;

    /// Answers the last pending request of that name; false if there was none.
    bool reply(const QString &name, const QByteArray &body);
    bool fail(const QString &name, const Failure &failure = { Failure::Deadline });
    void clear() { m_sent.clear(); }

private:
    Reply *pending(const QString &name) const;
    QList<Sent> m_sent;
    QByteArray m_token;
};
