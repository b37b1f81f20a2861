/*
 * Opens a TLS connection and gives the caller one end of a local socket pair that carries its
 * plain bytes. open() connects, shakes hands and only then makes the pair, so a failure up to
 * there leaves no thread behind. A detached thread then owns the Tls object and moves bytes
 * between the session and the other end until either side ends. The caller's descriptor is not in
 * that object, so closing it is left to the caller, and doing so also ends the thread.
 */
#include "tlspipe.h"

#include <QHostAddress>
#include <QString>

#include <gnutls/gnutls.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Owns all that one connection holds. Members are released only if set, so a connection given up
// halfway can be dropped as it is; the session goes before the credentials it refers to.
struct Tls {
    ~Tls()
    {
        if (session)
            gnutls_deinit(session);
        if (authorities)
            gnutls_certificate_free_credentials(authorities);
        if (socket >= 0)
            close(socket);
        if (clear >= 0)
            close(clear);
    }
    gnutls_certificate_credentials_t authorities = nullptr;
    gnutls_session_t session = nullptr;
    int socket = -1;
    int clear = -1; // the pipe's own end of the pair
};

int connectTo(const QByteArray &host, int port, int timeoutS)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (const addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        // The limit holds for each address, not for the whole loop: with 10 s and two addresses
        // that do not answer, connecting can take 20 s. It stays on the socket afterwards, so
        // later reads and writes can time out too.
        const timeval timeout { timeoutS, 0 };
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd >= 0)
        tlspipe::failWhenSilent(fd);
    return fd;
}

bool handshake(Tls &tls, const QByteArray &host, const QByteArray &caFile, int timeoutS)
{
    gnutls_certificate_allocate_credentials(&tls.authorities);
    if (caFile.isEmpty())
        gnutls_certificate_set_x509_system_trust(tls.authorities);
    else if (gnutls_certificate_set_x509_trust_file(
                 tls.authorities, caFile.constData(), GNUTLS_X509_FMT_PEM)
        <= 0)
        return false;
    gnutls_init(&tls.session, GNUTLS_CLIENT);
    gnutls_set_default_priority(tls.session);
    gnutls_credentials_set(tls.session, GNUTLS_CRD_CERTIFICATE, tls.authorities);
    // The server name extension carries DNS names only, so a numeric address is not sent.
    if (QHostAddress(QString::fromLatin1(host)).isNull())
        gnutls_server_name_set(tls.session, GNUTLS_NAME_DNS, host.constData(), size_t(host.size()));
    // This makes the certificate and host name check part of the handshake: a mismatch fails
    // gnutls_handshake() itself, and no separate check follows.
    gnutls_session_set_verify_cert(tls.session, host.constData(), 0);
    gnutls_transport_set_int(tls.session, tls.socket);
    // A write to a connection that timed out raises SIGPIPE, which ends a process that does
    // not ignore it (the closing alert after a silent link).
    gnutls_transport_set_push_function(
        tls.session, [](gnutls_transport_ptr_t fd, const void *data, size_t size) {
            return ::send(int(reinterpret_cast<intptr_t>(fd)), data, size, MSG_NOSIGNAL);
        });
    gnutls_handshake_set_timeout(tls.session, unsigned(timeoutS) * 1000);
    int rc = 0;
    // Results that are not fatal, such as an interrupted call, are tried again; the handshake
    // timeout set above bounds the repeats.
    do
        rc = gnutls_handshake(tls.session);
    while (rc < 0 && !gnutls_error_is_fatal(rc));
    return rc == 0;
}

bool writeAll(int fd, const char *data, ssize_t size)
{
    // One send may take only part: of 16384 bytes with 10000 taken, the next round offers the
    // other 6384.
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

/// Carries bytes both ways until either side ends.
void pump(Tls &tls)
{
    char buffer[16384];
    for (;;) {
        pollfd fds[2] = { { tls.socket, POLLIN, 0 }, { tls.clear, POLLIN, 0 } };
        // Decrypted bytes may wait inside the session with nothing left on the socket.
        if (gnutls_record_check_pending(tls.session) == 0 && poll(fds, 2, -1) < 0)
            return;
        // With decrypted bytes pending, poll is skipped and both revents stay 0, so the clear end
        // is not read until the session's buffer is drained.
        if (gnutls_record_check_pending(tls.session) > 0 || fds[0].revents) {
            const ssize_t got = gnutls_record_recv(tls.session, buffer, sizeof buffer);
            // AGAIN: a record without data (TLS 1.3's tickets and key updates) or a timeout.
            if (got == GNUTLS_E_AGAIN || got == GNUTLS_E_INTERRUPTED)
                continue;
            if (got <= 0 || !writeAll(tls.clear, buffer, got))
                return;
        }
        // A hang-up sets revents too: recv then returns 0, which is how the caller's closing of
        // its end stops the pump.
        if (fds[1].revents) {
            const ssize_t got = ::recv(tls.clear, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            for (ssize_t done = 0; done < got;) {
                const ssize_t sent
                    = gnutls_record_send(tls.session, buffer + done, size_t(got - done));
                // After either result GnuTLS wants the same data offered again; done has not
                // moved, so the repeat does that.
                if (sent == GNUTLS_E_AGAIN || sent == GNUTLS_E_INTERRUPTED)
                    continue;
                if (sent <= 0)
                    return;
                done += sent;
            }
        }
    }
}

} // namespace

namespace tlspipe {

void failWhenSilent(int fd)
{
    // Keepalive probes find a dead link while nothing is being sent, and TCP_USER_TIMEOUT one that
    // leaves sent data unacknowledged. At one probe a second, the count is the limit in seconds:
    // 5000 ms would give 5.
    const int on = 1, idleS = 1, intervalS = 1, probes = silentLinkMs / 1000;
    const unsigned userTimeoutMs = silentLinkMs;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleS, sizeof idleS);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalS, sizeof intervalS);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

int open(const QByteArray &host, int port, const QByteArray &caFile, int timeoutS)
{
    auto tls = std::make_unique<Tls>();
    tls->socket = connectTo(host, port, timeoutS);
    int pair[2];
    // The order matters: the handshake needs the connected socket, and the pair comes last, so a
    // failed step has no pair to close.
    if (tls->socket < 0 || !handshake(*tls, host, caFile, timeoutS)
        || socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return -1;
    tls->clear = pair[1];
    std::thread([tls = std::move(tls)] {
        pump(*tls);
        // The far end of the pair learns that the connection is gone.
        shutdown(tls->clear, SHUT_RDWR);
        // Sends the closing alert without waiting for the server's answer; the Tls object is
        // destroyed after it, as the alert still needs the session and its socket.
        gnutls_bye(tls->session, GNUTLS_SHUT_WR);
    }).detach();
    return pair[0];
}

} // namespace tlspipe
