#include <QTest>
class TestMediaStreams : public QObject {
    Q_OBJECT
};
QTEST_MAIN(TestMediaStreams)
#include "tst_mediastreams.moc"
