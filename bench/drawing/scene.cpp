// One scene of the bench in the client as the shell runs it: the window, the real transport and
// media connections, a reference server and a media server of its own. Once the scene is ready
// and settled, frames drawn, pictures received and CPU time are counted over the window.
#include "app/environment.h"
#include "app/fonts.h"
#include "app/httptransport.h"
#include "app/language.h"
#include "app/medialink.h"
#include "app/recordlistmodel.h"
#include "app/rtmpmedia.h"
#include "app/screen.h"
#include "app/screenstack.h"
#include "app/steadycursor.h"
#include "app/velunor.h"
#include "app/videoarea.h"
#include "drawing.h"
#include "localmediaserver.h"
#include "scenesetup.h"
#include "serverprocess.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

using namespace Qt::StringLiterals;

namespace {

constexpr int readyTimeoutMs = 30'000;
// After the scene is ready: the first polls' answers and the push transition are over.
constexpr int settleMs = 3000;

qint64 cpuMicroseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000
        + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

/// Counts over the window: the window's frames and the pictures reaching the screen's areas.
class Counter : public QObject {
public:
    Counter(QQuickWindow *window, Screen *screen)
    {
        connect(window, &QQuickWindow::frameSwapped, this, [this] { ++m_figures.framesDrawn; });
        for (const char *name : { "uiC", "uiD" }) {
            auto *area = screen->property(name).value<VideoArea *>();
            if (auto *sink = area ? qobject_cast<QVideoSink *>(area->sink()) : nullptr)
                connect(sink, &QVideoSink::videoFrameChanged, this,
                    [this](const QVideoFrame &frame) { m_figures.videoFrames += frame.isValid(); });
        }
        m_cpuStart = cpuMicroseconds();
        m_clock.start();
    }
    DrawingFigures finish(const QString &scene)
    {
        m_figures.scene = scene;
        m_figures.seconds = double(m_clock.nsecsElapsed()) / 1e9;
        m_figures.cpuPercent
            = double(cpuMicroseconds() - m_cpuStart) / 1e4 / qMax(m_figures.seconds, 1e-3);
        return m_figures;
    }

private:
    DrawingFigures m_figures;
    qint64 m_cpuStart = 0;
    QElapsedTimer m_clock;
};

} // namespace

int runScene(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int seconds = QByteArray(argv[3]).toInt();
    const QString shot = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QGuiApplication app(argc, argv);

    ServerProcess server({ u"--pwhash"_s, u"min"_s, u"--quiet"_s });
    LocalMediaServer media;
    if (!server.isRunning() || !media.start(server.serviceUrl().authority()))
        qFatal("the servers did not start: %s", qPrintable(server.error()));
    Settings settings = Settings::fromBuild();
    settings.serviceUrl = server.serviceUrl();
    settings.mediaHost = media.host();
    Environment::instance().installMedia(std::make_shared<RtmpMediaFactory>(CameraChoice {
        CameraChoice::Synthetic, { .size = { 640, 480 }, .mark = QColor(255, 128, 0) } }));
    Environment::instance().install(std::make_shared<HttpTransport>(settings.serviceUrl),
        std::make_shared<QtScheduler>(), settings);

    QQuickStyle::setStyle(u"Material"_s);
    language::useFrench(app);
    fonts::registerEmbedded();
    steadycursor::install();
    velunor shell;
    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/qt/qml/Velunor/app/Main.qml"_s));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    shell.start();
    shell.initialisation(window);
    window->resize(480, 800);

    SceneSetup setup(name, server.serviceUrl(), media.host(), QString::fromLocal8Bit(argv[0]));
    if (!setup.prepare())
        qFatal("unknown scene %s", qPrintable(name));
    std::unique_ptr<Counter> counter;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (waited.hasExpired(readyTimeoutMs))
            qFatal("scene %s not ready", qPrintable(name));
        if (!setup.ready())
            return;
        poll.stop();
        QTimer::singleShot(settleMs, &app, [&] {
            counter = std::make_unique<Counter>(window, ScreenStack::instance().current());
            setup.startActivity();
            QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, [&] {
                std::printf("%s\n", counter->finish(name).toLine().constData());
                std::fflush(stdout);
                if (!shot.isEmpty())
                    window->grabWindow().save(shot);
                // exit(), not quit(): quit() would start the shell's exit sequence.
                QCoreApplication::exit(0);
            });
        });
    });
    poll.start(100);
    const int code = QGuiApplication::exec();
    ScreenStack::instance().reset();
    Environment::instance().release();
    return code;
}
