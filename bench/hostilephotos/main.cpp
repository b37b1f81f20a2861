// Hostile photos against everyone else's requests: members upload a crafted progressive JPEG in
// a loop (a 4096 by 4096 picture whose last scan is repeated to fill the 2 MB upload bound),
// while other members upload normal photos and poll. Prints, per kind of request, the answers
// by status and the latencies.
#include "hostilejpegs.h"
#include "loops.h"
#include "serverprocess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype UploadBound = 2 * 1024 * 1024;

QByteArray scanBomb()
{
    QImage flat(4096, 4096, QImage::Format_RGB888);
    flat.fill(QColor(120, 130, 140));
    const qsizetype base = HostileJpegs::repeatedLastScan(flat, 0).size();
    const qsizetype scan = HostileJpegs::repeatedLastScan(flat, 1).size() - base;
    return HostileJpegs::repeatedLastScan(flat, int((UploadBound - base) / scan));
}

void print(const char *name, const Tally &t)
{
    QStringList statuses;
    for (auto it = t.statuses.begin(); it != t.statuses.end(); ++it)
        statuses << u"%1×%2"_s.arg(it.value()).arg(it.key());
    std::printf("%-16s %7lld  %-28s p50 %9.2f ms  p99 %9.2f ms  max %9.2f ms\n", name,
        qlonglong(t.latenciesMs.size()), qPrintable(statuses.join(u' ')), t.percentile(0.5),
        t.percentile(0.99), t.percentile(1.0));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption seconds(u"seconds"_s, u"Length of the run."_s, u"n"_s, u"20"_s);
    const QCommandLineOption hostile(
        u"hostile"_s, u"Members sending the crafted photo."_s, u"n"_s, u"8"_s);
    parser.addOptions({ seconds, hostile });
    parser.process(app);
    const qint64 runMs = parser.value(seconds).toLongLong() * 1000;
    const int hostileCount = parser.value(hostile).toInt();

    ServerProcess server({ u"--quiet"_s, u"--pwhash"_s, u"min"_s });
    if (!server.isRunning()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.error()));
        return 1;
    }
    QElapsedTimer made;
    made.start();
    const QByteArray bomb = scanBomb();
    std::printf(
        "crafted photo: %lld bytes, made in %lld ms\n", qlonglong(bomb.size()), made.elapsed());
    const QByteArray normal = HostileJpegs::plain(HostileJpegs::texture(300, 300), 80);

    const auto [alone, aloneToken] = registerMember(server.port(), "alone");
    const auto [status, ms]
        = oneRequest(server.port(), aloneToken, "envoi", uploadForm(alone, bomb), 60000);
    std::printf("one crafted upload alone: status %d (0: no answer) after %.1f ms\n", status, ms);

    Tally hostileUploads, otherUploads, polls;
    std::vector<std::unique_ptr<RequestLoop>> loops;
    const auto loop = [&](const QByteArray &pseudo, Tally &tally) -> RequestLoop * {
        const auto [number, token] = registerMember(server.port(), pseudo);
        if (token.isEmpty())
            return nullptr;
        loops.push_back(std::make_unique<RequestLoop>(server.port(), token, tally, runMs));
        loops.back()->setProperty("number", number);
        return loops.back().get();
    };
    for (int i = 0; i < hostileCount; ++i) {
        if (auto *l = loop("hostile" + QByteArray::number(i), hostileUploads))
            l->start("envoi", uploadForm(l->property("number").toByteArray(), bomb));
    }
    for (int i = 0; i < 4; ++i) {
        if (auto *l = loop("uploader" + QByteArray::number(i), otherUploads))
            l->start("envoi", uploadForm(l->property("number").toByteArray(), normal),
                "supprimerphotoa", 50);
    }
    for (int i = 0; i < 4; ++i) {
        if (auto *l = loop("poller" + QByteArray::number(i), polls))
            l->start("photooupas", {}, {}, 20);
    }
    int running = int(loops.size());
    QEventLoop wait;
    for (const auto &l : loops) {
        QObject::connect(l.get(), &RequestLoop::done, &wait, [&] {
            if (--running == 0)
                wait.quit();
        });
    }
    wait.exec();
    std::printf("%d hostile members, %lld s\n", hostileCount, runMs / 1000);
    print("crafted uploads", hostileUploads);
    print("other uploads", otherUploads);
    print("polls", polls);
    return 0;
}
