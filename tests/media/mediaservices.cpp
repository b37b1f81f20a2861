/*
 * Brings up a reference server and a media server pointed at it, or adopts the servers of a
 * bad-network bed, then drives the reference server with blocking form posts. The bed's addresses
 * win over local ones, so token(), signOut() and block() work alike in both cases. All three go
 * through call(), which turns any failure into an empty answer. Either start() or attachToBed()
 * has to succeed first.
 */
#include "mediaservices.h"

#include "badnet.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslConfiguration>

using namespace Qt::StringLiterals;

bool MediaServices::start(bool quiet, const QStringList &serverArguments)
{
    QStringList arguments = serverArguments;
    arguments << u"--pwhash"_s << u"min"_s;
    if (quiet)
        arguments << u"--quiet"_s;
    // Comes up before the media server, which is given this one's port through serviceHost().
    m_server = std::make_unique<ServerProcess>(arguments);
    if (!m_server->isRunning()) {
        m_error = m_server->error();
        return false;
    }
    if (!m_media.start(serviceHost())) {
        m_error = u"the media server did not start"_s;
        return false;
    }
    return true;
}

bool MediaServices::attachToBed()
{
    if (!BadNet::inBed() || BadNet::mediaUrl().isEmpty())
        return false;
    m_bedService = BadNet::serviceUrl();
    m_bedMedia = BadNet::mediaUrl();
    // Extends a copy of the default and puts it back, so the authorities already trusted stay.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(bedAuthority());
    QSslConfiguration::setDefaultConfiguration(ssl);
    return true;
}

QString MediaServices::bedAuthority()
{
    return qEnvironmentVariable("VELUNOR_CA_FILE");
}

QString MediaServices::serviceHost() const
{
    return m_server ? u"127.0.0.1:%1"_s.arg(m_server->port()) : QString();
}

QUrl MediaServices::serviceUrl() const
{
    if (!m_bedService.isEmpty())
        return m_bedService;
    return m_server ? m_server->serviceUrl() : QUrl();
}

QString MediaServices::writeRelayKey(const QString &folder)
{
    const QString path = folder + u"/relay.key"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray key(32, Qt::Uninitialized);
    for (char &c : key)
        c = char(QRandomGenerator::system()->bounded(256));
    // A short write counts as a failure: 32 bytes make 64 hex digits, and 64 must be written.
    return file.write(key.toHex()) == key.size() * 2 ? path : QString();
}

QByteArray MediaServices::token(const QString &pseudo)
{
    if (const auto known = m_tokens.constFind(pseudo); known != m_tokens.cend())
        return *known;
    // Percent-encoding keeps an & or = in the pseudonym from starting another field.
    const QByteArray form = "pseudo=" + QUrl::toPercentEncoding(pseudo)
        + "&passe=secret1&genre=1&cherche=2&annee=1990&codepostal=35000&ville=Rennes&indice=0"
          "&nomregion=";
    const QByteArray body = call(u"insertioninscrits"_s, form, {});
    QByteArray token
        = QJsonDocument::fromJson(body).object().value(u"token"_s).toString().toLatin1();
    // A refusal is not kept, so the next call for that name asks the server again.
    if (!token.isEmpty())
        m_tokens.insert(pseudo, token);
    return token;
}

bool MediaServices::signOut(const QByteArray &token)
{
    return !call(u"coupure"_s, {}, token).isEmpty();
}

bool MediaServices::block(const QByteArray &token, const QString &pseudo)
{
    return !call(u"bloquer"_s, "pseudo=" + QUrl::toPercentEncoding(pseudo), token).isEmpty();
}

QByteArray MediaServices::call(
    const QString &operation, const QByteArray &form, const QByteArray &token)
{
    QNetworkRequest request(serviceUrl().resolved(QUrl(operation)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = m_network.post(request, form);
    // Waits here while this thread's other events keep running; finished comes from the event
    // loop, so connecting after post() misses nothing.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without any HTTP answer the attribute is invalid and converts to 0, which is not 200 either.
    const bool ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return ok ? body : QByteArray();
}
