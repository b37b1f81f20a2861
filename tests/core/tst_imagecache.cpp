// Pictures shown by address are fetched once per run and kept within a bounded memory cache.
#include "app/memorycache.h"

#include <QBuffer>
#include <QHttpServer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray jpeg(QColor colour, int side = 60)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace

/// Photo addresses like the reference server's: each file with the caching header it sends.
class PhotoServer {
public:
    PhotoServer(const QByteArray &cacheControl)
    {
        m_http.route(u"/photos/<arg>"_s, [this, cacheControl](const QString &name) {
            ++m_hits[name];
            if (!m_files.contains(name))
                return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
            QHttpServerResponse response("image/jpeg", m_files.value(name));
            if (!cacheControl.isEmpty())
                response.setHeader("Cache-Control", cacheControl);
            return response;
        });
        m_port = m_http.listen(QHostAddress::LocalHost, 0);
    }
    void put(const QString &name, const QByteArray &bytes) { m_files.insert(name, bytes); }
    QUrl url(const QString &name) const
    {
        return QUrl(u"http://127.0.0.1:%1/photos/%2"_s.arg(m_port).arg(name));
    }
    int hits(const QString &name) const { return m_hits.value(name); }
    bool listening() const { return m_port != 0; }

private:
    QHttpServer m_http;
    quint16 m_port = 0;
    QHash<QString, QByteArray> m_files;
    QHash<QString, int> m_hits;
};

constexpr char Immutable[] = "public, max-age=31536000, immutable";

class TestImageCache : public QObject {
    Q_OBJECT

private:
    /// Shows the address in a plain Image of a fresh element, as a delegate or a screen made
    /// again would; the element's own picture cache is off, so that every load asks the network.
    /// Gives the width of the picture shown, -1 when none is.
    static int show(QQmlEngine &engine, const QUrl &url)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { cache: false }", QUrl());
        const std::unique_ptr<QObject> image(
            component.createWithInitialProperties({ { u"source"_s, url } }));
        if (!image)
            return -1;
        const auto loaded = [&image] { return image->property("status").toInt() != 2; };
        if (!QTest::qWaitFor(loaded, 5000) || image->property("status").toInt() != 1)
            return -1;
        return image->property("implicitWidth").toInt();
    }

    static QByteArray fetch(QNetworkAccessManager &network, const QUrl &url)
    {
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(5000))
            return {};
        reply->deleteLater();
        return reply->readAll();
    }

private Q_SLOTS:
    // What the server says of caching: the reference server's header, nothing at all, a refusal.
    void secondShowComesFromTheCache_data()
    {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<int>("hits");
        QTest::newRow("immutable") << QByteArray(Immutable) << 1;
        QTest::newRow("no header") << QByteArray() << 1;
        QTest::newRow("no-store") << QByteArray("no-store") << 3;
    }
    void secondShowComesFromTheCache()
    {
        QFETCH(QByteArray, cacheControl);
        PhotoServer server(cacheControl);
        QVERIFY(server.listening());
        server.put(u"17.jpg"_s, jpeg(Qt::red, 60));
        CachingNetworkFactory factory;
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&factory);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(show(engine, server.url(u"17.jpg"_s)), 60);
        QTEST(server.hits(u"17.jpg"_s), "hits");
    }

    // A member who replaces a photo gets a new photo number, hence a new address: the new
    // picture is fetched, the old address keeps its own picture.
    void replacedPhotoShowsItsNewVersion()
    {
        PhotoServer server(Immutable);
        server.put(u"17.jpg"_s, jpeg(Qt::red, 60));
        server.put(u"18.jpg"_s, jpeg(Qt::blue, 80));
        CachingNetworkFactory factory;
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&factory);
        QCOMPARE(show(engine, server.url(u"17.jpg"_s)), 60);
        QCOMPARE(show(engine, server.url(u"18.jpg"_s)), 80);
        QCOMPARE(show(engine, server.url(u"18.jpg"_s)), 80);
        QCOMPARE(show(engine, server.url(u"17.jpg"_s)), 60);
        QCOMPARE(server.hits(u"17.jpg"_s), 1);
        QCOMPARE(server.hits(u"18.jpg"_s), 1);
    }

    // A missing photo is asked for again next time: it may have been uploaded since.
    void failuresAreNotKept()
    {
        PhotoServer server(Immutable);
        CachingNetworkFactory factory;
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&factory);
        QCOMPARE(show(engine, server.url(u"19.jpg"_s)), -1);
        server.put(u"19.jpg"_s, jpeg(Qt::green, 70));
        QCOMPARE(show(engine, server.url(u"19.jpg"_s)), 70);
        QCOMPARE(server.hits(u"19.jpg"_s), 2);
        QCOMPARE(factory.store().bytes(), jpeg(Qt::green, 70).size());
    }

    void cacheStaysWithinItsBound()
    {
        PhotoServer server(Immutable);
        const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta };
        qint64 largest = 0;
        for (int i = 0; i < 5; ++i) {
            const QByteArray bytes = jpeg(colours[i], 64);
            server.put(u"%1.jpg"_s.arg(i), bytes);
            largest = std::max<qint64>(largest, bytes.size());
        }
        server.put(u"huge.jpg"_s, jpeg(Qt::gray, 600));
        const qint64 bound = 3 * largest + largest / 2; // room for three
        CachingNetworkFactory factory(bound);
        const std::unique_ptr<QNetworkAccessManager> network(factory.create(nullptr));
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(fetch(*network, server.url(u"%1.jpg"_s.arg(i))), jpeg(colours[i], 64));
            QVERIFY(factory.store().bytes() <= bound);
            QCOMPARE(network->cache()->cacheSize(), factory.store().bytes());
        }
        // The three used last are kept; the first two went to make room.
        for (int i = 4; i >= 0; --i)
            fetch(*network, server.url(u"%1.jpg"_s.arg(i)));
        const int expected[] = { 2, 2, 1, 1, 1 };
        for (int i = 0; i < 5; ++i)
            QCOMPARE(server.hits(u"%1.jpg"_s.arg(i)), expected[i]);
        // A picture larger than the whole cache is shown but not kept.
        const qint64 before = factory.store().bytes();
        QCOMPARE(fetch(*network, server.url(u"huge.jpg"_s)), jpeg(Qt::gray, 600));
        QCOMPARE(factory.store().bytes(), before);
        QVERIFY(jpeg(Qt::gray, 600).size() > bound);
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_imagecache.moc"
