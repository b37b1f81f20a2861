/*
 * Decides which connections the client may open and which certificates it accepts on them.
 * allowed() judges an address by its scheme and host alone, before any connection. configuration()
 * sets the TLS rules and the trusted authorities, which authorityFile() writes out for libraries
 * that read a file, and enforcePin() adds a check of the server's key on one reply. The notices at
 * the end put the refusals into words for the member.
 */
#include "transportsecurity.h"

#include "buildconfig.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSslKey>
#include <QTemporaryDir>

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

namespace {

QList<QSslCertificate> extraAuthorities()
{
    QList<QSslCertificate> extra;
    // An unset source gives an empty string and is skipped, and a file without a readable
    // certificate adds nothing.
    for (const QString &file :
        { QStringLiteral(VELUNOR_EXTRA_CA), qEnvironmentVariable("VELUNOR_CA_FILE") })
        if (!file.isEmpty())
            extra += QSslCertificate::fromPath(file);
    return extra;
}

} // namespace

QSslConfiguration configuration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Adds to the system's authorities instead of replacing them, so ordinary certificates stay
    // accepted.
    if (const QList<QSslCertificate> extra = extraAuthorities(); !extra.isEmpty())
        config.addCaCertificates(extra);
    return config;
}

QByteArray authorityFile()
{
    if (extraAuthorities().isEmpty())
        return {};
    // A folder of its own (0700): nobody else can swap the file for authorities of theirs.
    static QTemporaryDir folder;
    // Runs once, on the first call that finds extra authorities, and a failure is kept as an empty
    // path for the rest of the run. The folder is declared first so that it exists before the file
    // is written, and it is deleted when the program exits.
    static const QByteArray path = [] {
        QFile file(folder.filePath(u"authorities.pem"_s));
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
            return QByteArray();
        for (const QSslCertificate &certificate : configuration().caCertificates())
            file.write(certificate.toPem());
        return file.fileName().toLocal8Bit();
    }();
    return path;
}

QByteArray publicKeyPin(const QSslCertificate &certificate)
{
    // The hash covers the key and not the whole certificate, so one renewed with the same key
    // still matches. The 32 bytes of SHA-256 become 44 base64 characters.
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
            // Set before abort(), which emits the reply's signals at once: their handlers can then
            // tell a refused pin from another abort.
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
    // The no-break space keeps the colon on the same line as the word before it, as French
    // typography wants.
    return u"Connexion non chiffrée refusée\u00a0: l'adresse du service doit commencer par https://."_s;
}

QString mediaInsecureNotice()
{
    return u"La connexion vidéo n'est pas sûre (certificat refusé)\u00a0: la vidéo n'a pas été "
           u"lancée."_s;
}

QString mediaCleartextNotice()
{
    return u"Connexion vidéo non chiffrée refusée\u00a0: l'adresse du serveur vidéo doit "
           u"commencer par rtmps://."_s;
}

QString mediaPinnedNotice()
{
    return u"Vidéo indisponible\u00a0: cette version n'accepte que la clé du service, que la "
           u"connexion vidéo ne peut pas vérifier."_s;
}

} // namespace transportsecurity
