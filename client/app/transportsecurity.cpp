#include "transportsecurity.h"

#include "buildconfig.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSslKey>

using namespace Qt::StringLiterals;

namespace transportsecurity {

bool allowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"rtmps")
        return true;
    if (scheme != u"http" && scheme != u"rtmp")
        return false;
    const QString host = url.host();
    // Only a literal loopback address or the name of this machine's own: a name that resolves
    // elsewhere must not pass for local.
    return host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
}

QSslConfiguration configuration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QList<QSslCertificate> extra;
    for (const QString &file :
        { QStringLiteral(VELUNOR_EXTRA_CA), qEnvironmentVariable("VELUNOR_CA_FILE") })
        if (!file.isEmpty())
            extra += QSslCertificate::fromPath(file);
    if (!extra.isEmpty())
        config.addCaCertificates(extra);
    return config;
}

QByteArray publicKeyPin(const QSslCertificate &certificate)
{
    return QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256)
        .toBase64();
}

void enforcePin(QNetworkReply *reply, const QByteArray &pin)
{
    if (pin.isEmpty())
        return;
    // `encrypted` comes after the handshake and before the request is written.
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply, pin] {
        if (publicKeyPin(reply->sslConfiguration().peerCertificate()) != pin) {
            reply->setProperty(PinRefused, true);
            reply->abort();
        }
    });
}

QString insecureNotice()
{
    return u"La connexion au service n'est pas sûre (certificat refusé). Rien n'a été envoyé."_s;
}

QString cleartextNotice()
{
    return u"Connexion non chiffrée refusée\u00a0: l'adresse du service doit commencer par https://."_s;
}

} // namespace transportsecurity
