// The chat room's and the duo's views with their logic, over a fake transport and a fake media
// layer whose streams a test makes show pictures.
#include "session/sessionpseudo.h"
#include "viewfixture.h"

#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

/// Lea in the room, and the fake media layer whose streams a test makes show pictures.
class Fixture : public ViewFixture {
    Q_OBJECT
public:
    void reset() override
    {
        ViewFixture::reset();
        sessionpseudo::instance().setPseudo(QStringLiteral("Lea"));
    }
    Q_INVOKABLE void advance(int ms) { env().clock->advance(ms); }
    /// The media server takes the screen's connection.
    Q_INVOKABLE void connectMedia() { env().media->last()->succeed(); }
    Q_INVOKABLE QStringList media() { return env().media->log; }
    /// Pictures of the stream opened by that log entry come, or stop.
    Q_INVOKABLE bool show(const QString &event, bool showing)
    {
        FakeStream *stream = env().media->stream(event);
        if (stream)
            stream->setShowing(showing);
        return stream;
    }
};

QUICK_TEST_MAIN_WITH_SETUP(roomviews, FixtureSetup<Fixture>)
#include "tst_roomviews.moc"
