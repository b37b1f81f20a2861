#include "app/backup.h"
#include "app/drain.h"
#include "app/logformat.h"
#include "app/options.h"
#include "app/server.h"
#include "auth/hashhelper.h"
#include "auth/passwords.h"
#include "core/clock.h"
#include "demo/demo.h"
#include "moderation/moderate.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int signalPipe[2];

void onSignal(int)
{
    // The next SIGTERM or SIGINT ends the process at once, by the default action.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &fallback, nullptr);
    sigaction(SIGINT, &fallback, nullptr);
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT drain the server, then end the event loop, so the storage closes cleanly.
void drainOnSignals(QCoreApplication &app, Drain &drain)
{
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe);
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &drain] {
        notifier->setEnabled(false);
        drain.begin();
    });
    QObject::connect(&drain, &Drain::finished, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int hangupPipe[2];

void onHangup(int)
{
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(hangupPipe[1], &byte, 1);
}

// SIGHUP reads the TLS certificate and key again: a renewed certificate needs no restart.
void reloadTlsOnHangup(QCoreApplication &app, VelunorServer &server)
{
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, hangupPipe);
    auto *notifier = new QSocketNotifier(hangupPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&server] {
        char bytes[16];
        [[maybe_unused]] auto read = ::read(hangupPipe[0], bytes, sizeof bytes);
        server.reloadTls();
    });
    struct sigaction action = {};
    action.sa_handler = onHangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

// Every connection holds a descriptor: take all that the hard limit allows.
void raiseDescriptorLimit()
{
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Forked while this is the only thread.
    const auto hashHelper = HashHelper::spawn(Passwords::MaxParallel);
    raiseDescriptorLimit();
    // Large blocks (request bodies, decoded pictures) are mapped on their own and go back to the
    // system when freed, instead of staying in the heap after a burst of uploads.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QCoreApplication app(argc, argv);
    app.setApplicationName(u"velunor-server"_s);
    if (app.arguments().value(1) == "moderate"_L1)
        return moderate(app.arguments().mid(2));
    if (app.arguments().value(1) == "backup"_L1)
        return runBackup(app.arguments().mid(1));
    if (app.arguments().value(1) == "restore"_L1)
        return runRestore(app.arguments().mid(1));
    QString error;
    bool helpAsked = false;
    const auto config = parseOptions(app.arguments(), &error, &helpAsked);
    if (!config) {
        // Asked-for usage is the answer, not a failure: on standard output, exit 0.
        std::fprintf(helpAsked ? stdout : stderr, "%s\n", qPrintable(error));
        return helpAsked ? 0 : 2;
    }
    if (config->logFormat == "json"_L1)
        LogFormat::useJson();
    SystemClock clock;
    VelunorServer server(*config, clock);
    Drain drain(server, config->drainGraceMs, config->drainTimeoutMs);
    drainOnSignals(app, drain);
    const quint16 port = server.start(&error);
    if (port == 0) {
        std::fprintf(stderr, "velunor-server: %s\n", qPrintable(error));
        return 1;
    }
    if (!config->tlsCert.isEmpty())
        reloadTlsOnHangup(app, server);
    // The demo members are in place before anyone is told the server is ready.
    std::unique_ptr<Demo> demo;
    if (config->demo)
        demo = std::make_unique<Demo>(server.services());
    std::printf("listening on %s:%u\n", qPrintable(config->listenAddress), unsigned(port));
    if (server.metricsPort() != 0)
        std::printf("metrics on %s\n",
            qPrintable(config->metricsListen.left(config->metricsListen.lastIndexOf(u':') + 1)
                + QString::number(server.metricsPort())));
    std::fflush(stdout);
    if (demo)
        demo->printCredentials();
    return app.exec();
}
