// The profile photo upload path on a 12-megapixel phone photo, with and without the reduced
// JPEG decode, beside the command-line tools a user would otherwise reach for.
#include "measure.h"
#include "samplephoto.h"
#include "uploadpath.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// One method in the process table. The first three fields are set when the table is built, the
// others by measure(). An empty output means there is no file to describe, and ran stays false
// unless the method's runs succeeded.
struct Row {
    QString name;
    QStringList argv;
    QString output;
    double medianMs = 0;
    double medianCpuMs = 0;
    long peakKb = 0;
    bool ran = false;
};

// The distribution's own binary first: a wrapper found earlier on PATH would be timed too.
QString tool(const QString &name)
{
    // The result is empty when the tool is found nowhere, which measure() takes as a sign to skip
    // a row that starts with it.
    const QString system = QStandardPaths::findExecutable(name, { u"/usr/bin"_s });
    return system.isEmpty() ? QStandardPaths::findExecutable(name) : system;
}

// The child side of the benchmark: one upload, then exit, so that the parent can time a whole
// process. Any mode other than "none" and "full" means the reduced decode.
int runOnce(const QString &mode, const QString &photo, const QString &out)
{
    if (mode == u"none")
        return 0; // start-up alone
    const Upload upload
        = runUpload(photo, mode == u"full" ? DecodeMode::Full : DecodeMode::Reduced);
    QFile file(out);
    // An empty size marks an upload that produced no picture. It must not end with code 0, or a
    // quick failure would be timed as a quick success.
    if (upload.size.isEmpty() || !file.open(QIODevice::WriteOnly))
        return 1;
    file.write(upload.base64);
    return 0;
}

// Times the upload without process start-up. The delivered size comes from the untimed first call
// and goes back through size, which must not be null.
double inProcessMedian(const QString &photo, DecodeMode mode, int runs, QSize *size)
{
    *size = runUpload(photo, mode).size; // warm-up: plug-ins loaded, caches filled
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        runUpload(photo, mode);
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// Round after round, each method once per round: a change of load on the machine then weighs
// on every method alike, which keeps the ratios steady.
void measure(QList<Row> &rows, int runs)
{
    // Indexed like rows, so the order of rows must not change during the measurement.
    QList<QList<double>> times(rows.size()), cpu(rows.size());
    QList<bool> failed(rows.size(), false);
    for (int i = 0; i < runs; ++i) {
        for (qsizetype r = 0; r < rows.size(); ++r) {
            // One failed run takes a method out of the remaining rounds, so a missing tool is not
            // started again each time.
            if (rows[r].argv.first().isEmpty() || failed[r])
                continue;
            const ProcessRun run = runProcess(rows[r].argv);
            failed[r] = !run.ok;
            // A failed run is recorded too, but does no harm: ran stays false for its row, and the
            // printing code checks ran first.
            times[r].append(run.ms);
            cpu[r].append(run.cpuMs);
            // The peak is the largest over all rounds, while the times are medians: one slow round
            // is noise, but one high peak was really needed.
            rows[r].peakKb = std::max(rows[r].peakKb, run.peakKb);
        }
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        rows[r].ran = !failed[r] && !times[r].isEmpty();
        rows[r].medianMs = median(times[r]);
        rows[r].medianCpuMs = median(cpu[r]);
    }
}

// Tells what a method delivered. The reader recognises the JPEG files and gives their size, such
// as 300x225; the base64 text has no image header, so its size is invalid and the word stands in
// its place.
QString sizeOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QSize size = QImageReader(path).size();
    return size.isValid() ? u"%1x%2"_s.arg(size.width()).arg(size.height()) : u"base64"_s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before the --once branch, so that the child runs are as quiet as this one.
    QLoggingCategory::setFilterRules(u"velunor.photo.debug=false"_s);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"runs"_s, u"Runs per method (median reported)."_s, u"n"_s, u"7"_s });
    parser.addOption(
        { u"photo"_s, u"Photo to use, written there first when missing."_s, u"path"_s });
    parser.addOption(
        { u"once"_s, u"Internal: one upload (reduced|full) <photo> <out>."_s, u"mode"_s });
    parser.process(app);
    // The benchmark starts this same binary for its own rows. A child must leave here, or it would
    // begin a whole benchmark itself.
    if (parser.isSet(u"once"_s)) {
        const QStringList files = parser.positionalArguments();
        // Code 2 marks a wrong number of files, apart from the 1 of a failed upload.
        return files.size() == 2 ? runOnce(parser.value(u"once"_s), files[0], files[1]) : 2;
    }
    // Keeps at least one run, as text that is not a number converts to 0 and would leave the
    // medians without samples.
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());

    // Holds the outputs, and the sample photo unless --photo names one. It is deleted at the end
    // of main, after sizeOf has read the results.
    QTemporaryDir dir;
    const QString photo
        = parser.isSet(u"photo"_s) ? parser.value(u"photo"_s) : dir.filePath(u"phone.jpg"_s);
    if (!QFileInfo::exists(photo) && !writeSamplePhoto(photo, 4000, 3000, 6)) {
        std::fprintf(stderr, "cannot write the sample photo\n");
        return 1;
    }
    const QSize photoSize = QImageReader(photo).size();
    std::printf("photo: %dx%d, %.1f MB; %d runs per method\n\n", photoSize.width(),
        photoSize.height(), QFileInfo(photo).size() / 1e6, runs);

    QSize reducedSize, fullSize;
    const double reducedMs = inProcessMedian(photo, DecodeMode::Reduced, runs, &reducedSize);
    const double fullMs = inProcessMedian(photo, DecodeMode::Full, runs, &fullSize);
    std::printf("in process (what the member waits for in the app):\n");
    std::printf("  %-34s %8.1f ms  %dx%d\n", "reduced decode (photo taker)", reducedMs,
        reducedSize.width(), reducedSize.height());
    std::printf("  %-34s %8.1f ms  %dx%d\n", "full decode, same draw", fullMs, fullSize.width(),
        fullSize.height());
    // The comparison is fair only if both decodes deliver the same size. As an example, 90 ms for
    // the full decode and 30 ms for the reduced one print 3.0x.
    std::printf("  delivered sizes identical: %s; speed-up %.1fx\n\n",
        reducedSize == fullSize ? "yes" : "NO", fullMs / reducedMs);

    const QString self = QCoreApplication::applicationFilePath();
    const QString convert = tool(u"convert"_s);
    // The four places are filled in one call, so a '%' in a path is not taken for another place.
    // The shell reports the status of the last command in the pipe, cjpeg.
    const QString pipe = u"%1 -scale 1/8 '%2' | %3 -quality 80 > '%4'"_s;
    // The order is fixed: the references taken after the table pick the rows by index. A new
    // method belongs at the end, or those indexes must move with it.
    QList<Row> rows {
        { u"velunor, reduced decode"_s,
            { self, u"--once"_s, u"reduced"_s, photo, dir.filePath(u"reduced.b64"_s) },
            dir.filePath(u"reduced.b64"_s) },
        { u"velunor, full decode"_s,
            { self, u"--once"_s, u"full"_s, photo, dir.filePath(u"full.b64"_s) },
            dir.filePath(u"full.b64"_s) },
        { u"(this binary's start-up alone)"_s,
            { self, u"--once"_s, u"none"_s, photo, dir.filePath(u"none"_s) }, {} },
        { u"convert -auto-orient -resize"_s,
            { convert, photo, u"-auto-orient"_s, u"-resize"_s, u"300x300"_s, u"-quality"_s, u"80"_s,
                dir.filePath(u"im.jpg"_s) },
            dir.filePath(u"im.jpg"_s) },
        { u"convert, jpeg:size=600x600"_s,
            { convert, u"-define"_s, u"jpeg:size=600x600"_s, photo, u"-auto-orient"_s, u"-resize"_s,
                u"300x300"_s, u"-quality"_s, u"80"_s, dir.filePath(u"imhint.jpg"_s) },
            dir.filePath(u"imhint.jpg"_s) },
        { u"minimal libjpeg program, same steps"_s,
            { QDir(QCoreApplication::applicationDirPath()).filePath(u"bench_photo_minimal"_s),
                photo, dir.filePath(u"minimal.b64"_s) },
            dir.filePath(u"minimal.b64"_s) },
        { u"djpeg -scale 1/8 | cjpeg -quality 80"_s,
            { u"/bin/sh"_s, u"-c"_s,
                pipe.arg(tool(u"djpeg"_s), photo, tool(u"cjpeg"_s), dir.filePath(u"dj.jpg"_s)) },
            dir.filePath(u"dj.jpg"_s) },
    };
    std::printf("as processes (start-up included), median wall time and peak memory:\n");
    measure(rows, runs);
    for (const Row &row : rows) {
        if (!row.ran) {
            std::printf("  %-38s not available\n", qPrintable(row.name));
            continue;
        }
        std::printf("  %-38s %8.1f ms %8.1f MB  %s\n", qPrintable(row.name), row.medianMs,
            row.peakKb / 1024.0, qPrintable(sizeOf(row.output)));
    }
    // Names for the rows by position; they are references, so rows must not grow from here on.
    const Row &ours = rows[0], &full = rows[1], &start = rows[2], &im = rows[3], &hint = rows[4],
              &minimal = rows[5], &dj = rows[6];
    // The ratios are printed only when the methods compared have run, since the median of a method
    // without samples is 0 and would be a divisor.
    if (ours.ran && dj.ran && minimal.ran) {
        std::printf("\nupload path as a process, wall time: ours / djpeg pair %.2f (goal <= 1.25); "
                    "ours / minimal libjpeg program %.2f; start-up alone %.1f ms\n",
            ours.medianMs / dj.medianMs, ours.medianMs / minimal.medianMs, start.medianMs);
        std::printf("upload path as a process, processor time: ours %.1f ms, djpeg pair %.1f ms, "
                    "minimal %.1f ms, start-up alone %.1f ms; ours / djpeg pair %.2f; ours / "
                    "minimal %.2f\n",
            ours.medianCpuMs, dj.medianCpuMs, minimal.medianCpuMs, start.medianCpuMs,
            ours.medianCpuMs / dj.medianCpuMs, ours.medianCpuMs / minimal.medianCpuMs);
    }
    // The ratios point in different ways. For convert / ours more is better: 300 ms against 50 ms
    // gives 6.0, just on target. For the ours / other ones less is better.
    if (ours.ran && full.ran && im.ran && hint.ran && dj.ran) {
        std::printf("\nratios, processes: convert / ours %.1fx (target >= 6); ours / convert "
                    "with hint %.2f (target <= 1); ours / djpeg pair %.2f (target <= 1.25); peak "
                    "memory ours / full decode %.2f (target < 1)\n",
            im.medianMs / ours.medianMs, ours.medianMs / hint.medianMs, ours.medianMs / dj.medianMs,
            double(ours.peakKb) / full.peakKb);
        // Here our figure leaves out process start-up while the tools' figures include it, as when
        // the app does the work itself instead of starting a tool.
        std::printf("ratios, ours in process: convert / ours %.1fx; ours / convert with hint "
                    "%.2f; ours / djpeg pair %.2f\n",
            im.medianMs / reducedMs, reducedMs / hint.medianMs, reducedMs / dj.medianMs);
    }
    // The exit code reflects only whether the two decodes agree on the size. Missed time or memory
    // targets are printed but do not fail the run, as they depend on the machine.
    return reducedSize == fullSize ? 0 : 1;
}
