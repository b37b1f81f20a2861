#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

/// What every load program of this folder is told: the server, how many members for how long on
/// how many client threads, the run's name and the server's pid.
struct LoadRun {
    /// The defaults and wording that differ from one program to the other.
    struct Defaults {
        QString membersHelp;
        QString seconds;
        QString threads;
        QString serverPidHelp;
    };

    quint16 port = 0;
    int members = 0;
    int threads = 1;
    qint64 runMs = 0;
    qint64 serverPid = 0;
    QString label;

    /// Must run before the application object exists: the plain poll() dispatcher costs the
    /// client less than the GLib one with thousands of sockets, and the client must not be
    /// what is measured.
    static void usePollDispatcher() { qputenv("QT_NO_GLIB", "1"); }

    /// Takes the shared options and the program's own from the command line (which exits on
    /// --help or an unknown option), and reads the shared ones.
    static LoadRun parse(
        QCommandLineParser &parser, const Defaults &defaults, const QList<QCommandLineOption> &own)
    {
        using namespace Qt::StringLiterals;
        parser.addHelpOption();
        parser.addOptions({ { u"port"_s, u"Server port on 127.0.0.1."_s, u"port"_s },
            { u"members"_s, defaults.membersHelp, u"n"_s, u"100"_s },
            { u"seconds"_s, u"Length of the run."_s, u"s"_s, defaults.seconds },
            { u"threads"_s, u"Client threads."_s, u"n"_s, defaults.threads },
            { u"label"_s, u"Name of the run in the output."_s, u"text"_s, u"run"_s },
            { u"server-pid"_s, defaults.serverPidHelp, u"pid"_s } });
        parser.addOptions(own);
        parser.process(*QCoreApplication::instance());
        return { parser.value(u"port"_s).toUShort(), parser.value(u"members"_s).toInt(),
            std::max(1, parser.value(u"threads"_s).toInt()),
            parser.value(u"seconds"_s).toLongLong() * 1000,
            parser.value(u"server-pid"_s).toLongLong(), parser.value(u"label"_s) };
    }
};
