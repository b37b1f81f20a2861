#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

class QNetworkReply;

/// What the client asks of a connection before anything with the member's token goes over it.
namespace transportsecurity {

/// Whether `url` may be used: encrypted schemes anywhere, http:// and rtmp:// to this machine only.
bool allowed(const QUrl &url);

/// The system's trust, plus the development authority of the build (VELUNOR_EXTRA_CA) and of
/// the environment (VELUNOR_CA_FILE) when set.
QSslConfiguration configuration();

/// The base64 SHA-256 of a certificate's public key, as pins are written.
QByteArray publicKeyPin(const QSslCertificate &certificate);

/// The property set on a reply aborted for its pin.
inline constexpr char PinRefused[] = "velunorPinRefused";

/// Aborts `reply` once encrypted if the service's key does not match `pin` (empty: no pin).
void enforcePin(QNetworkReply *reply, const QByteArray &pin);

/// A PEM file of every authority configuration() trusts, for the libraries that take one
/// file instead of the system's; empty when nothing is added to the system's own. Written
/// once, into a folder only this user can reach.
QByteArray authorityFile();

/// The notices shown to the member.
QString insecureNotice();
QString cleartextNotice();
/// The same, for the live video.
QString mediaInsecureNotice();
QString mediaCleartextNotice();
/// A build that pins the service's key shows no video: the video's connections cannot be
/// pinned.
QString mediaPinnedNotice();

} // namespace transportsecurity
