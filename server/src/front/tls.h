#pragma once

#include <QString>

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <mutex>

/// The front's TLS settings and its certificate, which can be read again while connections
/// come in: each new connection takes the context current at its accept, and keeps it.
class TlsContext {
public:
    using Context = boost::asio::ssl::context;

    TlsContext(QString certFile, QString keyFile)
        : m_certFile(std::move(certFile))
        , m_keyFile(std::move(keyFile))
    {
    }
    /// Reads the certificate chain and the key; false with `error` set, the current context
    /// (if any) kept. A key that others than its owner may read is refused.
    bool load(QString *error);
    std::shared_ptr<Context> current() const;

private:
    const QString m_certFile;
    const QString m_keyFile;
    mutable std::mutex m_mutex;
    std::shared_ptr<Context> m_current;
};
