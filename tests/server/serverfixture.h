#pragma once

#include "core/clock.h"
#include "core/config.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Database;
class PgCluster;
class QNetworkReply;
struct Services;
class VelunorServer;

using Fields = QList<std::pair<QString, QString>>;

/// One answer of the server, with readers for its three forms.
struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray cacheControl {};
    QByteArray retryAfter {};
    QJsonObject object() const;
    QJsonArray array() const;
    /// Texts of every element of that name, at any depth, in document order.
    QStringList xmlTexts(const QString &element) const;
};

/// The real server in this process, on a free loopback port, with a fresh database and a
/// manual clock. Requests go over HTTP like the client's; over HTTPS when `tlsCert` is tuned in,
/// trusting the authority in VELUNOR_CA_FILE, as the client does.
class ServerFixture {
public:
    /// `engine` "sqlite" or "postgres"; the latter takes a fresh database of the shared cluster.
    /// `pgConnInfo` joins an existing database instead, as a second server process would.
    /// `tune` changes the configuration before the server starts, e.g. `pwhash` "interactive"
    /// where hashing must take its real time.
    explicit ServerFixture(const QString &engine = QStringLiteral("sqlite"),
        const QString &pgConnInfo = {}, const std::function<void(ServerConfig &)> &tune = {});
    ~ServerFixture();

    /// Empty when the server runs; the reason otherwise.
    QString error() const { return m_error; }
    quint16 port() const { return m_config.port; }
    ServerConfig config() const { return m_config; }

    HttpReply post(const QString &path, const Fields &fields = {}, const QString &token = {},
        const QByteArray &idempotencyKey = {});
    /// The same request, sent without waiting; `wait()` gives its answer.
    QNetworkReply *send(const QString &path, const Fields &fields, const QString &token = {},
        const QByteArray &idempotencyKey = {});
    static HttpReply wait(QNetworkReply *reply);
    /// A body sent as it is, with headers of the caller's.
    HttpReply postBody(const QString &path, const QByteArray &body,
        const QList<std::pair<QByteArray, QByteArray>> &headers = {});
    HttpReply get(const QString &url);
    /// Registers a member (postcode 35000 Rennes by default) and returns its token.
    QString signUp(const QString &pseudo, const QString &genre = QStringLiteral("1"),
        const QString &password = QStringLiteral("secret1"));
    /// The member's number, from a sign-in.
    QString memberNumber(
        const QString &pseudo, const QString &password = QStringLiteral("secret1"));

    /// The storage as the main serving thread sees it, to count rows.
    Database &db();
    /// The services of the main serving thread.
    Services &services();
    VelunorServer &server() { return *m_server; }

    ManualClock clock;

    /// The shared PostgreSQL cluster of this test program; null when it cannot run.
    static PgCluster *cluster(QString *error);
    /// Adds "sqlite" and "postgres" rows to a data-driven test.
    static void addEngineRows();

private:
    QNetworkRequest apiRequest(const QString &path) const;

    QTemporaryDir m_dir;
    ServerConfig m_config;
    std::unique_ptr<VelunorServer> m_server;
    QNetworkAccessManager m_network;
    QString m_error;
};

/// Starts a fixture for the current data row's engine, skipping PostgreSQL only when its
/// binaries are absent.
#define VELUNOR_FIXTURE(name)                                                                      \
    QFETCH(QString, engine);                                                                       \
    if (engine == QLatin1String("postgres") && !PgCluster::available())                            \
        QSKIP("PostgreSQL server binaries are not installed");                                     \
    ServerFixture name(engine);                                                                    \
    QVERIFY2((name).error().isEmpty(), qPrintable((name).error()))

/// Starts two server processes on one PostgreSQL database (the second on the first's), skipping
/// when PostgreSQL's binaries are absent.
#define VELUNOR_PG_PAIR(first, second)                                                             \
    if (!PgCluster::available())                                                                   \
        QSKIP("PostgreSQL server binaries are not installed");                                     \
    ServerFixture first(QStringLiteral("postgres"));                                               \
    QVERIFY2((first).error().isEmpty(), qPrintable((first).error()));                              \
    ServerFixture second(QStringLiteral("postgres"), (first).config().pgConnInfo);                 \
    QVERIFY2((second).error().isEmpty(), qPrintable((second).error()))
