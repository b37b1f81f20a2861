// Members list and search at scale: `seed` fills a storage with the benchmark's members through
// the server's storage layer; `measure` times filtered pages and searches against a running
// server one request at a time. Run both through members.sh.
#include "core/config.h"
#include "memberseed.h"
#include "membersmeasure.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(u"mode"_s, u"seed or measure"_s);
    parser.addOptions({ { u"members"_s, u"Members in the storage."_s, u"n"_s, u"100000"_s },
        { u"data"_s, u"seed: the server's data folder."_s, u"dir"_s },
        { u"db"_s, u"seed: sqlite or postgres."_s, u"engine"_s, u"sqlite"_s },
        { u"pg"_s, u"seed: PostgreSQL connection."_s, u"conninfo"_s },
        { u"port"_s, u"measure: server port on 127.0.0.1."_s, u"port"_s },
        { u"requests"_s, u"measure: requests of each kind."_s, u"n"_s, u"1000"_s },
        { u"label"_s, u"measure: name of the run."_s, u"text"_s, u"run"_s } });
    parser.process(app);
    const int members = parser.value(u"members"_s).toInt();
    const QString mode = parser.positionalArguments().value(0);
    if (mode == "seed"_L1) {
        ServerConfig config;
        config.dataDir = parser.value(u"data"_s);
        config.engine = parser.value(u"db"_s);
        config.pgConnInfo = parser.value(u"pg"_s);
        QString error;
        if (!seedMembers(config, members, &error)) {
            std::fprintf(stderr, "seed: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (mode == "measure"_L1)
        return measureMembers(parser.value(u"port"_s).toUShort(), members,
            parser.value(u"requests"_s).toInt(), parser.value(u"label"_s));
    parser.showHelp(1);
}
