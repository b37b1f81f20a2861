// Pictures shown by address: a crafted JPEG from the network is refused before it is decoded,
// and its place shows no picture; a sound one is shown as before.
#include "app/memorycache.h"
#include "hostilejpegs.h"

#include <QHttpServer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

using namespace Qt::StringLiterals;

class GuardedPicturesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shownOrRefused_data();
    void shownOrRefused();

private:
    QHttpServer m_http;
    QHash<QString, QByteArray> m_files;
    quint16 m_port = 0;
};

void GuardedPicturesTest::initTestCase()
{
    // The route looks the name up at each request, so a row can add its file after the server has
    // started. An unknown name is answered with an empty body.
    m_http.route(u"/photos/<arg>"_s, [this](const QString &name) {
        return QHttpServerResponse("image/jpeg", m_files.value(name));
    });
    // Port 0 lets the system choose a free one; listen returns it, or 0 on failure.
    m_port = m_http.listen(QHostAddress::LocalHost, 0);
    QVERIFY(m_port != 0);
}

void GuardedPicturesTest::shownOrRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("width"); // -1: no picture shown
    using namespace HostileJpegs;
    // The files that are shown are all 64 wide, so a row expects either 64 or -1.
    const QByteArray jpeg = plain(texture(64, 48));
    const QImage square = texture(64, 64);
    QTest::newRow("plain") << jpeg << 64;
    QTest::newRow("with gps, comment and trailer") << withGpsCommentAndTrailer(jpeg) << 64;
    QTest::newRow("truncated") << jpeg.left(jpeg.size() / 2) << -1;
    QTest::newRow("declares 4096 by 4096") << declaringSize(jpeg, 4096, 4096) << -1;
    QTest::newRow("128 scans") << manyScans(square) << -1;
    QTest::newRow("last scan repeated") << repeatedLastScan(square, 200) << -1;
}

void GuardedPicturesTest::shownOrRefused()
{
    QFETCH(QByteArray, bytes);
    // The row's name becomes the file name, "128 scans" giving 128-scans.jpg. Each row thus has
    // its own address and cannot be answered from what an earlier row left in a cache.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    m_files.insert(name + u".jpg"_s, bytes);
    // Declared before the engine so that it is destroyed after it: the engine uses the factory but
    // does not own it. It has to be set before the engine first goes to the network.
    CachingNetworkFactory factory;
    QQmlEngine engine;
    engine.setNetworkAccessManagerFactory(&factory);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nImage { asynchronous: true }", QUrl());
    const QUrl url(u"http://127.0.0.1:%1/photos/%2.jpg"_s.arg(m_port).arg(name));
    // Declared last, so the picture item goes before its component and engine.
    const std::unique_ptr<QObject> image(
        component.createWithInitialProperties({ { u"source"_s, url } }));
    QVERIFY(image);
    const auto status = [&image] { return image->property("status").toInt(); };
    // Image.status is 0 for no source, 1 for ready, 2 for loading and 3 for an error. The wait
    // ends on success and on refusal alike, and fails after 5 seconds.
    QVERIFY(QTest::qWaitFor([&] { return status() != 2; }, 5000)); // no longer loading
    // The implicit width is the width of the decoded picture. Any status but ready counts as -1,
    // as in the table.
    QTEST(status() == 1 ? image->property("implicitWidth").toInt() : -1, "width");
}

QTEST_MAIN(GuardedPicturesTest)
#include "tst_guardedpictures.moc"
