// The media layer is a module that the client maps with the first connection a screen asks
// for, not at start; the links it makes work through the core of the program that loaded it.
#include "app/environment.h"
#include "app/mediamodule.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const char *const mediaLibraries[] = { "libQt6Multimedia.so", "librtmp.so", "libpulse.so" };

bool mapped(const char *library)
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class TestMediaModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadedWithTheFirstConnection();
};

void TestMediaModule::loadedWithTheFirstConnection()
{
    QVERIFY(!mediamodule::loaded());
    for (const char *library : mediaLibraries)
        QVERIFY2(!mapped(library), library);

    QObject screen;
    MediaLink *link = Environment::instance().media().connection(&screen);
    QVERIFY(mediamodule::loaded());
    for (const char *library : mediaLibraries)
        QVERIFY2(mapped(library), library);

    // A port nobody listens on: the module's connection reports the failure as a screen sees it.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    QSignalSpy lost(link, &MediaLink::lost);
    link->connectTo(u"rtmp://127.0.0.1:%1/app"_s.arg(port));
    QVERIFY(lost.wait(10'000));
    QVERIFY(!link->isConnected());
    link->close();
}

QTEST_MAIN(TestMediaModule)
#include "tst_mediamodule.moc"
