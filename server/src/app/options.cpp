/*
 * Turns the command line and an optional INI file into one checked `ServerConfig`. The file is
 * found by a small scan before the real parse, its keys become ordinary options placed ahead of
 * the command line's, and the secrets it may hold travel beside them in `Settings`, never as
 * arguments. The merged list is parsed once, copied field by field into the config, and then run
 * through a single chain of checks. The caller gets either a config that passed them all or
 * nothing, with one message in `error`.
 */
#include "options.h"

#include "core/secretfile.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Secrets a settings file may hold itself, when only its owner can read it.
const QStringList SecretKeys { u"redis-password"_s, u"smtp-password"_s, u"media-relay-key"_s };

// What `readSettings` gives back. A non-empty `error` means the other two fields must not be used,
// even if they are already filled.
struct Settings {
    QStringList arguments; // the file's options, to go before the command line's
    QHash<QString, QByteArray> secrets;
    QString error;
};

// Runs ahead of the parser, because the file's options must be in the list before it is parsed.
// The first `--config` wins. When it is the last argument, `value(i + 1)` gives an empty string,
// no file is read, and the parser then reports the missing value.
QString configPath(const QStringList &arguments)
{
    // Index 0 is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--config"_L1)
            return arguments.value(i + 1);
        // The prefix is 9 characters long, so `--config=/etc/a.ini` yields `/etc/a.ini`.
        if (arguments[i].startsWith("--config="_L1))
            return arguments[i].mid(9);
    }
    return {};
}

// An INI file whose keys are the options' names; `flags` take true or false.
Settings readSettings(const QString &path, const QStringList &flags)
{
    Settings settings;
    const QSettings file(path, QSettings::IniFormat);
    // QSettings reports no error for a file that does not exist, it just has no keys; the
    // readability test is what catches a mistyped path.
    if (!QFileInfo(path).isReadable() || file.status() != QSettings::NoError) {
        settings.error = u"--config: cannot read %1"_s.arg(path);
        return settings;
    }
    bool holdsSecret = false;
    for (const QString &key : file.allKeys()) {
        const QVariant value = file.value(key);
        // The INI reader splits an unquoted value at its commas into a list, for which `toString`
        // would give nothing useful. Joining restores it: `a,b` is read as two items and becomes
        // `a,b` again.
        const QString text = value.typeId() == QMetaType::QStringList
            ? value.toStringList().join(u',')
            : value.toString();
        if (SecretKeys.contains(key)) {
            // Kept apart from the arguments: these keys are not options, so the parser would
            // refuse them.
            settings.secrets.insert(key, text.toUtf8());
            holdsSecret = true;
        } else if (flags.contains(key)) {
            // The parser's flags take no value, so only `true` adds the flag and any other text
            // leaves it out.
            if (text == "true"_L1)
                settings.arguments << u"--"_s + key;
        } else {
            // Keys are not checked here. A misspelled one, or one inside an INI section
            // (`net/port`), becomes an option that the parser does not know, and the parse fails
            // with its name.
            settings.arguments << u"--"_s + key << text;
            // A PostgreSQL connection string may carry `password=`, which makes the whole file a
            // secret one although `pg` is a normal option.
            holdsSecret = holdsSecret || (key == "pg"_L1 && text.contains("password"_L1));
        }
    }
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Only a file with a secret has to be private. Read permission for either the group or others
    // is enough to refuse it, so mode 0640 fails and 0600 passes.
    if (holdsSecret && (QFile::permissions(path) & others))
        settings.error = u"--config: %1 holds a secret and is readable by others"_s.arg(path);
    return settings;
}

// The metrics stay off the service's own address and port: whoever reaches the service must
// not read them.
QString checkMetricsListen(const ServerConfig &config)
{
    // Empty means that no separate metrics address was asked for, which is valid.
    if (config.metricsListen.isEmpty())
        return {};
    const auto endpoint = splitHostPort(config.metricsListen);
    if (!endpoint)
        return u"--metrics-listen wants address:port"_s;
    const auto &[address, port] = *endpoint;
    const QHostAddress service(config.listenAddress);
    const bool sameAddress = address == service || address.isEqual(QHostAddress::AnyIPv4)
        || address.isEqual(QHostAddress::AnyIPv6) || service.isEqual(QHostAddress::AnyIPv4)
        || service.isEqual(QHostAddress::AnyIPv6);
    // Port 0 asks for a free port, so it cannot name the service's own.
    if (port != 0 && port == config.port && sameAddress)
        return u"--metrics-listen must not be the service's address and port"_s;
    return {};
}

} // namespace

std::optional<std::pair<QHostAddress, quint16>> splitHostPort(const QString &text)
{
    // The last colon is the separator, because an IPv6 host has colons of its own: `[::1]:9100`
    // gives the host `[::1]`, then `::1` without its brackets, and port 9100.
    const qsizetype colon = text.lastIndexOf(u':');
    bool portOk = false;
    const uint port = text.mid(colon + 1).toUInt(&portOk);
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    const QHostAddress address(host);
    // All failures are gathered here. Without a colon, `left(-1)` returned the whole text as host,
    // so the position must be tested too. QHostAddress does not look up names, so `localhost:9100`
    // is refused, and so is `:9100` with its empty host.
    if (colon < 0 || !portOk || port > 65535 || address.isNull())
        return std::nullopt;
    return std::pair(address, quint16(port));
}

// `error` is written without a null test, so callers must pass one; `helpAsked` may be null.
// Defaults come from the option definitions, so each field can be read below whether or not its
// option was given.
std::optional<ServerConfig> parseOptions(
    const QStringList &arguments, QString *error, bool *helpAsked)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"velunor reference service server"_s);
    parser.addHelpOption();
    const QCommandLineOption listen(
        u"listen"_s, u"Address to listen on."_s, u"address"_s, u"127.0.0.1"_s);
    const QCommandLineOption port(u"port"_s, u"Port; 0 takes a free one."_s, u"port"_s, u"8700"_s);
    const QCommandLineOption data(u"data"_s, u"Data folder."_s, u"folder"_s);
    const QCommandLineOption db(
        u"db"_s, u"Storage engine: sqlite or postgres."_s, u"engine"_s, u"sqlite"_s);
    const QCommandLineOption pg(
        u"pg"_s, u"PostgreSQL connection (host= port= dbname= user=)."_s, u"conninfo"_s);
    const QCommandLineOption redis(u"redis"_s,
        u"Redis host:port that keeps the live state shared by several processes."_s, u"address"_s);
    const QCommandLineOption redisUser(
        u"redis-user"_s, u"Redis user (ACL) this service signs in as."_s, u"name"_s);
    const QCommandLineOption redisPasswordFile(u"redis-password-file"_s,
        u"File holding the Redis user's password (owner-only)."_s, u"file"_s);
    const QCommandLineOption redisPrefix(
        u"redis-prefix"_s, u"Prefix of this service's Redis keys."_s, u"prefix"_s, u"velunor:"_s);
    const QCommandLineOption relayKey(u"media-relay-key-file"_s,
        u"File holding the key with which media edges pull streams from the origin."_s, u"file"_s);
    const QCommandLineOption latest(
        u"latest-version"_s, u"Version that checkVersion announces."_s, u"version"_s, u"1.2.0"_s);
    const QCommandLineOption update(u"update-url"_s, u"Address of the latest version."_s, u"url"_s);
    const QCommandLineOption publicUrl(u"public-url"_s, u"Base of photo addresses."_s, u"url"_s);
    const QCommandLineOption pwhash(u"pwhash"_s,
        u"Password hash cost: interactive, or min for tests only."_s, u"level"_s, u"interactive"_s);
    const QCommandLineOption threads(u"threads"_s,
        u"Serving threads; 0: 2 on SQLite, 4 on PostgreSQL, 8 with Redis."_s, u"n"_s, u"0"_s);
    const QCommandLineOption headerTimeout(u"header-timeout-ms"_s,
        u"Time for a request's headers, from its first byte."_s, u"ms"_s, u"10000"_s);
    const QCommandLineOption idleTimeout(u"idle-timeout-ms"_s,
        u"Time a kept-alive connection may wait for its next request."_s, u"ms"_s, u"60000"_s);
    const QCommandLineOption maxConnections(u"max-connections"_s,
        u"Open connections at most; 0 takes what the descriptor limit leaves."_s, u"n"_s, u"0"_s);
    const QCommandLineOption perAddress(u"max-per-address"_s,
        u"Connections from one address at most; 0 for no cap."_s, u"n"_s, u"256"_s);
    // This default and a few others are taken from a fresh `ServerConfig`, so that the help text
    // and the struct cannot drift apart.
    const QCommandLineOption drainGrace(u"drain-grace-ms"_s,
        u"On SIGTERM, time between reporting draining and refusing new connections."_s, u"ms"_s,
        QString::number(ServerConfig().drainGraceMs));
    const QCommandLineOption drainTimeout(u"drain-timeout-ms"_s,
        u"Then, time the requests in hand get before they are cut."_s, u"ms"_s,
        QString::number(ServerConfig().drainTimeoutMs));
    const QCommandLineOption trustedProxy(u"trusted-proxy"_s,
        u"Address of a load balancer whose X-Forwarded-For gives the member's address."_s, u"ip"_s);
    const QCommandLineOption tlsCert(u"tls-cert"_s,
        u"Certificate chain (PEM): the server then speaks TLS only; read again on SIGHUP."_s,
        u"file"_s);
    const QCommandLineOption tlsKey(
        u"tls-key"_s, u"The certificate's private key (PEM, owner-only)."_s, u"file"_s);
    const QCommandLineOption quiet(u"quiet"_s, u"Do not log each request."_s);
    const QCommandLineOption demo(u"demo"_s, u"Seed demo members and keep some connected."_s);
    const QCommandLineOption retention(u"report-retention-days"_s,
        u"Days the reports about a deleted member are kept for moderation."_s, u"days"_s, u"365"_s);
    const QCommandLineOption smtpUrl(u"smtp-url"_s,
        u"Mail relay (smtp:// or smtps://); without it mails go to <data>/outbox."_s, u"url"_s);
    const QCommandLineOption smtpUser(u"smtp-user"_s, u"User at the mail relay."_s, u"name"_s);
    const QCommandLineOption smtpPasswordFile(u"smtp-password-file"_s,
        u"File holding the mail relay's password (owner-only)."_s, u"file"_s);
    const QCommandLineOption mailFrom(
        u"mail-from"_s, u"Sender of the service's mail."_s, u"address"_s, ServerConfig().mailFrom);
    const QCommandLineOption logFormat(u"log-format"_s,
        u"Log lines: plain, or json (one object a line)."_s, u"format"_s, u"plain"_s);
    const QCommandLineOption metricsListen(u"metrics-listen"_s,
        u"address:port for /metrics, /healthz and /readyz, apart from the service's."_s,
        u"address:port"_s);
    const QCommandLineOption configFile(
        u"config"_s, u"Settings file (INI, keys are these options' names)."_s, u"file"_s);
    // An option must be in one of these lists to exist for the parser: one that is only defined
    // above would be refused as unknown when given.
    parser.addOptions({ retention, smtpUrl, smtpUser, smtpPasswordFile, mailFrom, configFile,
        logFormat, metricsListen });
    parser.addOptions({ drainGrace, drainTimeout });
    parser.addOptions({ listen, port, data, db, pg, redis, redisUser, redisPasswordFile,
        redisPrefix, latest, update, publicUrl, pwhash, threads, headerTimeout, idleTimeout,
        maxConnections, perAddress, trustedProxy, quiet, demo, relayKey, tlsCert, tlsKey });
    // The file's options come first, so that the command line's win.
    QStringList merged = arguments;
    Settings settings;
    if (const QString path = configPath(arguments); !path.isEmpty()) {
        // The two names are the options without a value. A new flag must be added here too, or the
        // file's `name=true` would be passed on as the flag plus a stray argument `true`.
        settings = readSettings(path, { u"quiet"_s, u"demo"_s });
        if (!settings.error.isEmpty()) {
            *error = settings.error;
            return std::nullopt;
        }
        // Inserting from position 1 keeps the program's name first and the file's order intact.
        // With `port=9000` in the file and `--port 8080` typed, the list is program, --port, 9000,
        // --port, 8080, and `value` returns the last, 8080. A flag set in the file cannot be unset
        // on the command line.
        for (qsizetype i = 0; i < settings.arguments.size(); ++i)
            merged.insert(1 + i, settings.arguments[i]);
    }
    // `parse` hands failures back, whereas `process` would print them and end the program itself.
    if (!parser.parse(merged)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Tested before any value is checked, so that help works without the required `--data`.
    if (parser.isSet(u"help"_s)) {
        *error = parser.helpText();
        if (helpAsked)
            *helpAsked = true;
        return std::nullopt;
    }
    ServerConfig config;
    config.listenAddress = parser.value(listen);
    bool portOk = false;
    // The wide value is kept for the range check below, since the narrowing hides the excess:
    // 70000 would become port 4464. A negative number fails in `toUInt` and clears `portOk`.
    const uint portValue = parser.value(port).toUInt(&portOk);
    config.port = quint16(portValue);
    config.dataDir = parser.value(data);
    config.engine = parser.value(db);
    config.pgConnInfo = parser.value(pg);
    config.redisAddress = parser.value(redis);
    config.redisPrefix = parser.value(redisPrefix);
    config.redisUser = parser.value(redisUser);
    // Three outcomes must stay distinct: no value means that the given password file was refused,
    // an empty one that no password was set, and anything else is the password. The command line's
    // file wins over the secret from the settings. The check below needs the optional itself, as
    // the config field no longer tells the first two apart.
    const std::optional<QByteArray> redisPassword = parser.isSet(redisPasswordFile)
        ? secretFrom(parser.value(redisPasswordFile))
        : settings.secrets.value(u"redis-password"_s);
    config.redisPassword = redisPassword.value_or(QByteArray());
    config.latestVersion = parser.value(latest);
    config.updateUrl = parser.value(update);
    config.publicUrl = parser.value(publicUrl);
    config.pwhash = parser.value(pwhash);
    config.logRequests = !parser.isSet(quiet);
    config.threads = parser.value(threads).toInt();
    config.demo = parser.isSet(demo);
    // An unreadable file raises no error here: it leaves the key empty, and the length check below
    // refuses that because the option is set. Trimming drops the newline that editors put at the
    // end.
    if (parser.isSet(relayKey)) {
        QFile file(parser.value(relayKey));
        if (file.open(QIODevice::ReadOnly))
            config.mediaRelayKey = file.readAll().trimmed();
    } else {
        config.mediaRelayKey = settings.secrets.value(u"media-relay-key"_s);
    }
    // Text that is no number converts to 0, which the checks below refuse for both timeouts.
    config.headerTimeoutMs = parser.value(headerTimeout).toInt();
    config.idleTimeoutMs = parser.value(idleTimeout).toInt();
    config.maxConnections = parser.value(maxConnections).toInt();
    config.maxPerAddress = parser.value(perAddress).toInt();
    config.trustedProxy = parser.value(trustedProxy);
    // Here 0 is a legal value, so a failed conversion, which also gives 0, has to be told apart by
    // these flags.
    bool graceOk = false, timeoutOk = false;
    config.drainGraceMs = parser.value(drainGrace).toInt(&graceOk);
    config.drainTimeoutMs = parser.value(drainTimeout).toInt(&timeoutOk);
    config.tlsCert = parser.value(tlsCert);
    config.tlsKey = parser.value(tlsKey);
    config.reportRetentionDays = parser.value(retention).toInt();
    config.smtpUrl = parser.value(smtpUrl);
    config.smtpUser = parser.value(smtpUser);
    // Same three outcomes as for the Redis password.
    const std::optional<QByteArray> smtpPassword = parser.isSet(smtpPasswordFile)
        ? secretFrom(parser.value(smtpPasswordFile))
        : settings.secrets.value(u"smtp-password"_s);
    config.smtpPassword = smtpPassword.value_or(QByteArray());
    config.mailFrom = parser.value(mailFrom);
    config.logFormat = parser.value(logFormat);
    config.metricsListen = parser.value(metricsListen);
    // Needs the listen address and port already in the config. It is worked out here but reported
    // last, so a bad `--listen` or `--port` is named first.
    const QString metricsError = checkMetricsListen(config);
    // The first check that fails sets the message, and only the final branch returns the config,
    // so a new check belongs before it. The TLS test compares two emptiness flags and so accepts
    // both files or neither. The relay key may be absent, but once its option is given or a key is
    // found it needs 32 bytes.
    if (!portOk || portValue > 65535)
        *error = u"--port wants a number from 0 to 65535"_s;
    else if (QHostAddress(config.listenAddress).isNull())
        *error = u"--listen wants an IP address"_s;
    else if (!config.trustedProxy.isEmpty() && QHostAddress(config.trustedProxy).isNull())
        *error = u"--trusted-proxy wants an IP address"_s;
    else if (config.tlsCert.isEmpty() != config.tlsKey.isEmpty())
        *error = u"--tls-cert and --tls-key go together"_s;
    else if (config.engine != "sqlite"_L1 && config.engine != "postgres"_L1)
        *error = u"--db is sqlite or postgres"_s;
    else if (!config.redisAddress.isEmpty() && !config.redisAddress.contains(u':'))
        *error = u"--redis wants host:port"_s;
    else if (!redisPassword)
        *error
            = u"--redis-password-file wants a readable file with the password on its first line, not readable by others"_s;
    else if (!config.redisUser.isEmpty() && config.redisPassword.isEmpty())
        *error = u"--redis-user wants --redis-password-file"_s;
    else if ((parser.isSet(relayKey) || !config.mediaRelayKey.isEmpty())
        && config.mediaRelayKey.size() < 32)
        *error = u"--media-relay-key-file wants a readable file of at least 32 characters"_s;
    else if (!smtpPassword)
        *error = u"--smtp-password-file wants a readable file, not readable by others"_s;
    else if (config.reportRetentionDays < 1)
        *error = u"--report-retention-days wants a positive number"_s;
    else if (config.dataDir.isEmpty())
        *error = u"--data is required"_s;
    else if (config.threads < 0 || config.threads > 64)
        *error = u"--threads wants a number from 0 to 64"_s;
    else if (config.headerTimeoutMs < 1 || config.idleTimeoutMs < 1)
        *error = u"--header-timeout-ms and --idle-timeout-ms want a positive number"_s;
    else if (config.maxConnections < 0 || config.maxPerAddress < 0)
        *error = u"--max-connections and --max-per-address want 0 or more"_s;
    else if (!graceOk || !timeoutOk || config.drainGraceMs < 0 || config.drainTimeoutMs < 0)
        *error = u"--drain-grace-ms and --drain-timeout-ms want 0 or more"_s;
    else if (config.logFormat != "plain"_L1 && config.logFormat != "json"_L1)
        *error = u"--log-format is plain or json"_s;
    else if (config.pwhash != "interactive"_L1 && config.pwhash != "min"_L1)
        *error = u"--pwhash is interactive or min"_s;
    else if (!metricsError.isEmpty())
        *error = metricsError;
    else
        return config;
    // Reached only after one of the branches above has written `error`.
    return std::nullopt;
}
