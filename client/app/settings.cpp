/*
 * Works out the client's settings from three layers: the values compiled in, then the environment,
 * then the command line. For the service address and the media host, given() picks the one value
 * that counts, and acceptableUrl() or acceptableHost() then decides whether it replaces the
 * built-in one. readStartOptions() stores the result for the process and atStart() hands out
 * copies of it, so the options must be read before the first use that should see them.
 */
#include "settings.h"

#include "buildconfig.h"

#include <QHostAddress>
#include <QTextStream>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

std::optional<Settings> &startSettings()
{
    // Empty until readStartOptions() runs, which is how atStart() knows to fall back on the
    // build's values.
    static std::optional<Settings> settings;
    return settings;
}

bool acceptableUrl(const QUrl &url)
{
    return url.isValid() && (url.scheme() == "http"_L1 || url.scheme() == "https"_L1)
        && !url.host().isEmpty() && url.query().isEmpty() && url.fragment().isEmpty();
}

bool acceptableHost(const QString &host)
{
    // With its scheme: the media server's rtmps:// (or rtmp://) address, host and port only.
    if (host.contains(u"://"_s)) {
        const QUrl url(host, QUrl::StrictMode);
        return url.isValid() && (url.scheme() == "rtmps"_L1 || url.scheme() == "rtmp"_L1)
            && !url.host().isEmpty() && url.userInfo().isEmpty() && url.path().isEmpty()
            && !url.hasQuery() && !url.hasFragment();
    }
    QHostAddress address;
    // setAddress also takes "1.2" and the like; only the dotted four-part form is meant.
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol
        && host.count(u'.') == 3;
}

/// The value of `--name VALUE` or `--name=VALUE`, the last one given.
std::optional<QString> option(const QStringList &arguments, const QString &name)
{
    std::optional<QString> value;
    const QString prefix = name + u'=';
    // Starts at 1 because the first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // The next argument is taken as the value even if it looks like an option itself, and ++i
        // keeps it from being read again.
        if (arguments[i] == name && i + 1 < arguments.size())
            value = arguments[++i];
        else if (arguments[i] == name)
            value = QString(); // a missing value is refused like an empty one
        else if (arguments[i].startsWith(prefix))
            value = arguments[i].mid(prefix.size());
    }
    return value;
}

std::optional<QString> given(const QStringList &arguments, const QProcessEnvironment &environment,
    const QString &option_name, const QString &variable)
{
    // The command line wins as soon as the option is present: a refused or missing value there
    // leads to the built-in setting, not to the environment's.
    if (auto value = option(arguments, option_name))
        return value;
    // A variable set to nothing still counts as given, so it is refused with a message instead of
    // being passed over.
    if (environment.contains(variable))
        return environment.value(variable);
    return std::nullopt;
}

} // namespace

Settings Settings::fromBuild()
{
    // The values fill the fields by position, so their order must follow the declaration in
    // Settings.
    return { QUrl(QStringLiteral(VELUNOR_SERVICE_URL)), QStringLiteral(VELUNOR_MEDIA_HOST),
        QStringLiteral(VELUNOR_SITE_NAME) };
}

Settings Settings::fromStart(
    const QStringList &arguments, const QProcessEnvironment &environment, QTextStream &errors)
{
    Settings settings = fromBuild();
    if (auto url = given(arguments, environment, u"--service-url"_s, u"VELUNOR_SERVICE_URL"_s)) {
        // The settings still hold the built-in address when the message is written, so its %2
        // names the one really used.
        const QUrl parsed(*url, QUrl::StrictMode);
        if (acceptableUrl(parsed))
            settings.serviceUrl = parsed;
        else
            errors << u"Adresse du service refusée : « %1 » (attendu : une adresse http:// ou "
                      u"https://) ; l'adresse par défaut %2 est utilisée.\n"_s.arg(
                          *url, settings.serviceUrl.toString());
    }
    if (auto host = given(arguments, environment, u"--media-host"_s, u"VELUNOR_MEDIA_HOST"_s)) {
        if (acceptableHost(*host))
            settings.mediaHost = *host;
        else
            errors << u"Serveur de médias refusé : « %1 » (attendu : une adresse IPv4 ou "
                      u"rtmps://hôte:port) ; "
                      u"l'adresse par défaut %2 est utilisée.\n"_s.arg(*host, settings.mediaHost);
    }
    errors.flush();
    return settings;
}

void Settings::readStartOptions(const QStringList &arguments)
{
    QTextStream errors(stderr);
    startSettings() = fromStart(arguments, QProcessEnvironment::systemEnvironment(), errors);
}

Settings Settings::atStart()
{
    // Without a stored result the built-in settings are made anew on each call.
    return startSettings().value_or(fromBuild());
}
