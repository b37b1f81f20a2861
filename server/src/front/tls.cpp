/*
 * Builds the server's TLS context from a certificate chain and a key, and publishes it for new
 * connections. Each load makes a whole new context and swaps it in under a mutex only when every
 * step has succeeded. Readers take a shared pointer, so an old context lives until its last
 * connection ends.
 */
#include "tls.h"

#include "core/secretfile.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

using namespace Qt::StringLiterals;

namespace {

// Forward secrecy and authenticated encryption only; TLS 1.3 keeps OpenSSL's own suites, all
// of which are both.
constexpr char Tls12Ciphers[] = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// Reports the oldest error in this thread's OpenSSL queue, then empties the queue so that the rest
// cannot be blamed on a later call.
QString openSslError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return u"unknown error"_s;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

std::shared_ptr<TlsContext::Context> makeContext(
    const QByteArray &certFile, const QByteArray &keyFile, QString *error)
{
    auto context = std::make_shared<TlsContext::Context>(TlsContext::Context::tls_server);
    SSL_CTX *ctx = context->native_handle();
    // Errors left by earlier calls on this thread would otherwise be reported as this load's.
    ERR_clear_error();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Sessions resumed by ticket only: nothing kept per client in the server.
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    const auto step = [error](bool ok, const QString &what) {
        if (!ok)
            *error = what + u": "_s + openSslError();
        return ok;
    };
    // The chain stops at the first failure, so `error` names that step. The match between key and
    // certificate comes last because it needs both loaded.
    if (!step(SSL_CTX_set_cipher_list(ctx, Tls12Ciphers) == 1, u"ciphers"_s)
        || !step(SSL_CTX_use_certificate_chain_file(ctx, certFile.constData()) == 1,
            u"certificate %1"_s.arg(QString::fromLocal8Bit(certFile)))
        || !step(SSL_CTX_use_PrivateKey_file(ctx, keyFile.constData(), SSL_FILETYPE_PEM) == 1,
            u"key %1"_s.arg(QString::fromLocal8Bit(keyFile)))
        || !step(SSL_CTX_check_private_key(ctx) == 1, u"key and certificate"_s))
        return nullptr;
    return context;
}

} // namespace

bool TlsContext::load(QString *error)
{
    if (!ownerOnly(m_keyFile)) {
        *error = u"key %1 is readable by others than its owner (chmod 600 it)"_s.arg(m_keyFile);
        return false;
    }
    auto context = makeContext(m_certFile.toLocal8Bit(), m_keyFile.toLocal8Bit(), error);
    if (!context)
        return false;
    // Held for the swap alone: connections being accepted do not wait while the files are read.
    std::lock_guard lock(m_mutex);
    m_current = std::move(context);
    return true;
}

std::shared_ptr<TlsContext::Context> TlsContext::current() const
{
    // The pointer is copied under the lock; it is null until a first load succeeds.
    std::lock_guard lock(m_mutex);
    return m_current;
}
