// The demo crowd: velunor-crowd [--service URL] [--media HOST] --credentials FILE
// [--table FILE] [--seed N] [--no-video]. It signs in the demo members of its table and has
// them answer, accept duos, stream a synthetic camera and write back, until SIGTERM or SIGINT,
// when they leave and sign out. "ready <pseudos>" on stdout once they are all signed in.
#include "app/settings.h"
#include "crowd.h"
#include "member.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int signalPipe[2];

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

std::optional<CrowdTable> tableFrom(const QCommandLineParser &parser)
{
    CrowdTable table = CrowdTable::demo();
    if (parser.isSet(u"table"_s)) {
        QFile file(parser.value(u"table"_s));
        QString error;
        std::optional<CrowdTable> read;
        if (file.open(QIODevice::ReadOnly))
            read = CrowdTable::fromJson(file.readAll(), &error);
        if (!read) {
            std::fprintf(stderr, "velunor-crowd: %s: %s\n", qPrintable(file.fileName()),
                qPrintable(error.isEmpty() ? file.errorString() : error));
            return std::nullopt;
        }
        table = *read;
    }
    if (parser.isSet(u"seed"_s))
        table.seed = parser.value(u"seed"_s).toUInt();
    return table;
}

} // namespace

int main(int argc, char *argv[])
{
    // Headless: the synthetic cameras only need fonts to write the members' names.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const Settings built = Settings::fromBuild();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({ { u"service"_s, u"Base address of the operations."_s, u"url"_s,
                            built.serviceUrl.toString() },
        { u"media"_s, u"Media server host."_s, u"host"_s, built.mediaHost },
        { u"credentials"_s, u"The demo members' credentials file."_s, u"file"_s },
        { u"table"_s, u"Behaviour table (JSON) instead of the built-in one."_s, u"file"_s },
        { u"seed"_s, u"Seed of the members' draws."_s, u"n"_s },
        { u"no-video"_s, u"Publish no synthetic camera."_s } });
    parser.process(app);
    const std::optional<CrowdTable> table = tableFrom(parser);
    if (!table || !parser.isSet(u"credentials"_s)) {
        if (table)
            std::fprintf(stderr, "velunor-crowd: --credentials is required\n");
        return 2;
    }

    Crowd crowd(*table,
        { QUrl(parser.value(u"service"_s)), parser.value(u"media"_s),
            parser.value(u"credentials"_s), !parser.isSet(u"no-video"_s) });
    QObject::connect(&crowd, &Crowd::ready, [](const QStringList &pseudos) {
        std::printf("ready %s\n", qPrintable(pseudos.join(u' ')));
        std::fflush(stdout);
    });
    QObject::connect(&crowd, &Crowd::finished, &app, &QCoreApplication::quit);

    // Signals reach the event loop through a pipe; the members then leave and sign out, for
    // at most a few seconds.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        notifier.setEnabled(false);
        crowd.stop();
        QTimer::singleShot(3000, &app, &QCoreApplication::quit);
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    crowd.start();
    return QGuiApplication::exec();
}
