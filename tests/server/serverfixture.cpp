/*
 * Runs a VelunorServer inside the test process and sends it HTTP requests. The constructor fills
 * in the configuration, picks the database and, when wanted, Redis, lets the caller adjust the
 * result, then starts the server and records its port. Form requests are built on apiRequest(),
 * and the blocking calls end in wait(), which turns a network reply into an HttpReply. The
 * PostgreSQL cluster is shared by the fixtures of a program, while each fixture has a data folder
 * of its own.
 */
#include "serverfixture.h"

#include "app/server.h"
#include "core/services.h"
#include "pgcluster.h"
#include "redisinstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

QJsonObject HttpReply::object() const
{
    // A body that is not JSON, or whose top level is an array, gives an empty object rather than
    // an error.
    return QJsonDocument::fromJson(body).object();
}

QJsonArray HttpReply::array() const
{
    return QJsonDocument::fromJson(body).array();
}

QStringList HttpReply::xmlTexts(const QString &element) const
{
    QStringList texts;
    QXmlStreamReader xml(body);
    // readElementText() consumes the whole element, so a match nested in another match adds to the
    // outer text instead of its own entry: for "a", <a>x<a>y</a></a> gives one text, "xy".
    // Malformed XML ends the loop and keeps what was found before.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return texts;
}

PgCluster *ServerFixture::cluster(QString *error)
{
    static std::unique_ptr<PgCluster> shared;
    static QString startError;
    static bool tried = false;
    if (!tried) {
        // One attempt per program: after a failure each later fixture gets the same reason without
        // another start.
        tried = true;
        auto candidate = std::make_unique<PgCluster>();
        if (candidate->start(&startError)) {
            shared = std::move(candidate);
            // Stop the cluster while the application object still exists.
            qAddPostRoutine([] { shared.reset(); });
        }
    }
    *error = startError;
    return shared.get();
}

void ServerFixture::addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << u"sqlite"_s;
    QTest::newRow("postgres") << u"postgres"_s;
}

// When PostgreSQL or Redis cannot start, the constructor returns early and m_server stays null.
// Tests must therefore check error() before using db(), services() or server().
ServerFixture::ServerFixture(const QString &engine, const QString &pgConnInfo,
    const std::function<void(ServerConfig &)> &tune)
{
    m_config.port = 0;
    m_config.dataDir = m_dir.path();
    m_config.engine = engine;
    m_config.pwhash = u"min"_s;
    m_config.logRequests = false;
    m_config.presenceSyncMs = 200;
    if (engine == "postgres"_L1 && !pgConnInfo.isEmpty()) {
        m_config.pgConnInfo = pgConnInfo;
    } else if (engine == "postgres"_L1) {
        PgCluster *pg = cluster(&m_error);
        if (!pg)
            return;
        m_config.pgConnInfo = pg->createDatabase();
    }
    if (RedisInstance::wanted()) {
        RedisInstance *redis = RedisInstance::shared(&m_error);
        if (!redis)
            return;
        m_config.redisAddress = redis->address();
        m_config.redisUser = QString::fromLatin1(RedisInstance::User);
        m_config.redisPassword = redis->password();
        // Fixtures on one database share their keys; every fresh one gets keys of its own.
        const QString names = m_config.pgConnInfo.isEmpty() ? m_dir.path() : m_config.pgConnInfo;
        // The prefix is 12 hex digits and a colon. A second fixture given the first one's
        // connection string computes the same prefix, which is what lets the pair share live
        // state.
        m_config.redisPrefix = QString::fromLatin1(
            QCryptographicHash::hash(names.toUtf8(), QCryptographicHash::Sha1).toHex().left(12)
            + ':');
    }
    // Runs after every default is set, so it can override any of them, and before the server is
    // built from the result.
    if (tune)
        tune(m_config);
    m_server = std::make_unique<VelunorServer>(m_config, clock);
    // The port actually bound replaces the 0 set above; port() and apiRequest() read it from here.
    m_config.port = m_server->start(&m_error);
}

ServerFixture::~ServerFixture() = default;

Database &ServerFixture::db()
{
    return m_server->services().db;
}

Services &ServerFixture::services()
{
    return m_server->services();
}

HttpReply ServerFixture::wait(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished() again, so entering the loop then
    // would hang.
    if (!reply->isFinished())
        loop.exec();
    // Without an HTTP answer the status attribute is missing and converts to 0. The reply is
    // scheduled for deletion below, so callers must not touch it after this call.
    HttpReply result { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString().toUtf8(),
        reply->rawHeader("Cache-Control"), reply->rawHeader("Retry-After") };
    reply->deleteLater();
    return result;
}

HttpReply ServerFixture::post(const QString &path, const Fields &fields, const QString &token,
    const QByteArray &idempotencyKey)
{
    return wait(send(path, fields, token, idempotencyKey));
}

QNetworkReply *ServerFixture::send(const QString &path, const Fields &fields, const QString &token,
    const QByteArray &idempotencyKey)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Keys and values are both encoded, so '&', '=' or spaces in a value cannot split the
        // form: "pas bon!" is sent as pas%20bon%21. Order and repeated keys are kept.
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest request = apiRequest(path);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    if (!idempotencyKey.isEmpty())
        request.setRawHeader("Idempotency-Key", idempotencyKey);
    return m_network.post(request, body);
}

HttpReply ServerFixture::postBody(const QString &path, const QByteArray &body,
    const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request = apiRequest(path);
    // These are set after apiRequest()'s own, so a caller's Content-Type replaces the form type.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return wait(m_network.post(request, body));
}

QNetworkRequest ServerFixture::apiRequest(const QString &path) const
{
    // The certificate setting alone decides the scheme, so a tune function that sets it moves
    // these requests to HTTPS. get() takes a complete URL and does not pass through here.
    const bool tls = !m_config.tlsCert.isEmpty();
    QNetworkRequest request(QUrl(
        u"%1://127.0.0.1:%2/api/%3"_s.arg(tls ? "https"_L1 : "http"_L1).arg(port()).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    if (tls) {
        QSslConfiguration ssl = request.sslConfiguration();
        ssl.setCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("VELUNOR_CA_FILE")));
        request.setSslConfiguration(ssl);
    }
    return request;
}

HttpReply ServerFixture::get(const QString &url)
{
    return wait(m_network.get(QNetworkRequest(QUrl(url))));
}

QString ServerFixture::signUp(const QString &pseudo, const QString &genre, const QString &password)
{
    const HttpReply reply = post(u"insertioninscrits"_s,
        { { u"pseudo"_s, pseudo }, { u"passe"_s, password }, { u"genre"_s, genre },
            { u"cherche"_s, u"2"_s }, { u"annee"_s, u"1990"_s }, { u"codepostal"_s, u"35000"_s },
            { u"ville"_s, u"Rennes"_s }, { u"indice"_s, u"0"_s },
            { u"nomregion"_s, u"Bretagne"_s } });
    // A refused registration has no token, so the caller gets an empty string.
    return reply.object().value(u"token"_s).toString();
}

QString ServerFixture::memberNumber(const QString &pseudo, const QString &password)
{
    // This is a real sign-in request, not a storage lookup, so it goes through the server's
    // sign-in handling like any other.
    return post(u"loginpseudo"_s, { { u"pseudo"_s, pseudo }, { u"passe"_s, password } })
        .object()
        .value(u"indice"_s)
        .toString();
}
