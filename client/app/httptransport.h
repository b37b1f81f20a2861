#pragma once

#include "transport.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcTransport)

/// Operations over HTTP/1.1 keep-alive: POST <base><path>, form-encoded UTF-8 body.
class HttpTransport final : public Transport {
public:
    struct Limits {
        int deadlineMs = 15000; ///< whole request, connection to last byte
        int inactivityMs = 10000; ///< Qt's transfer timeout
        qint64 maxBodyBytes = qint64(4) * 1024 * 1024;
    };

    explicit HttpTransport(const QUrl &base, Limits limits);
    explicit HttpTransport(const QUrl &base)
        : HttpTransport(base, Limits {})
    {
    }
    Reply *send(const Request &request) override;
    void setToken(const QByteArray &token) override { m_token = token; }

private:
    QUrl m_base;
    Limits m_limits;
    QByteArray m_token;
    QNetworkAccessManager m_manager;
};
