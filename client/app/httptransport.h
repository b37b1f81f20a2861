#pragma once

#include "transport.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcTransport)

class HttpConnections;

/// Failure lines of the transport, with a run of one same line told once: the first line, then
/// "(N more times)" when another line comes or after a quiet spell. Debug level.
class FailureLog {
public:
    explicit FailureLog(int quietMs);
    ~FailureLog();
    void failed(const QString &path, const QString &reason);

private:
    void flush();

    QString m_last;
    int m_repeats = 0;
    QTimer m_quiet;
};

/// What became of one operation's requests so far: how a screen uses a slow link, for tests.
struct Traffic {
    int inFlight = 0; ///< sent and neither answered, failed nor dropped yet
    int mostInFlight = 0;
    int sent = 0;
    int answered = 0;
    int failed = 0;
    int resent = 0; ///< attempts sent again after a stall or a failed connection
    int alongside = 0; ///< second attempts beside one that waited for its connection
};

/// Operations over HTTP/1.1 keep-alive: POST <base><path>, form-encoded UTF-8 body. Each request
/// carries an Idempotency-Key of its own, which Qt's resend of it after a dropped connection
/// and this transport's own resends repeat, so that the server answers a resend instead of
/// applying it twice. An attempt that stalls or whose connection fails is sent again after a
/// jittered pause while the deadline allows; an answer, even a refusal, is never resent. While
/// an attempt waits for its connection, a second one is tried alongside.
class HttpTransport final : public Transport {
public:
    struct Limits {
        int deadlineMs = 15000; ///< whole request, connection to last byte, every attempt
        /// An attempt that makes no step this long (a cut link, an old connection from an address
        /// the phone no longer has) is sent again on a new connection.
        int inactivityMs = 2000;
        qint64 maxBodyBytes = qint64(4) * 1024 * 1024;
        int quietLogMs = 5000; ///< a run of one failure line is summed up after this silence
        int retryBaseMs = 250; ///< the pause before the first resend, doubled at each next one
        int retryCapMs = 2000;
        int unconnectedRetries = 2; ///< resends after a refused or reset connection
        /// An attempt whose request has not gone out this long (its connection is not up: a
        /// cut link drops every SYN) gets a second one alongside, on a new connection. Half the
        /// system's first pause between SYNs (1 s): the two attempts' SYNs come in turn.
        int connectMs = 500;
    };

    explicit HttpTransport(const QUrl &base, Limits limits);
    explicit HttpTransport(const QUrl &base)
        : HttpTransport(base, Limits {})
    {
    }
    Reply *send(const Request &request) override;
    void setToken(const QByteArray &token) override { m_token = token; }
    /// The service's public key pin (base64 SHA-256); the build's by default, empty for none.
    void setPin(const QByteArray &pin) { m_pin = pin; }
    QByteArray token() const override { return m_token; }
    /// The traffic of the operation at that path (Operation::path) since this transport began.
    Traffic traffic(const QString &path) const { return m_traffic->value(path); }

private:
    QUrl m_base;
    Limits m_limits;
    QByteArray m_token;
    std::shared_ptr<HttpConnections> m_connections;
    std::shared_ptr<FailureLog> m_log;
    /// Made with the first https request: building it loads the TLS backend and its libraries.
    std::optional<QSslConfiguration> m_ssl;
    QByteArray m_pin;
    std::shared_ptr<QHash<QString, Traffic>> m_traffic
        = std::make_shared<QHash<QString, Traffic>>();
};
