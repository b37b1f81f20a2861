#pragma once

#include "transport.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcTransport)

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

/// Operations over HTTP/1.1 keep-alive: POST <base><path>, form-encoded UTF-8 body. Each request
/// carries an Idempotency-Key of its own, which Qt's resend of it after a dropped connection
/// repeats, so that the server answers the resend instead of applying it twice.
class HttpTransport final : public Transport {
public:
    struct Limits {
        int deadlineMs = 15000; ///< whole request, connection to last byte
        int inactivityMs = 10000; ///< Qt's transfer timeout
        qint64 maxBodyBytes = qint64(4) * 1024 * 1024;
        int quietLogMs = 5000; ///< a run of one failure line is summed up after this silence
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

private:
    QUrl m_base;
    Limits m_limits;
    QByteArray m_token;
    QNetworkAccessManager m_manager;
    std::shared_ptr<FailureLog> m_log;
    /// Made with the first https request: building it loads the TLS backend and its libraries.
    std::optional<QSslConfiguration> m_ssl;
    QByteArray m_pin;
};
