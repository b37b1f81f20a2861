// The chat room's and the duo's views with their logic, over a fake transport and a fake media
// layer whose streams a test makes show pictures.
#include "quicktestsetup.h"
#include "session/sessionpseudo.h"
#include "testenv.h"

#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include <optional>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

class Fixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void reset()
    {
        m_env.reset();
        m_env.emplace();
        sessionpseudo::instance().setPseudo(QStringLiteral("Lea"));
    }
    Q_INVOKABLE void open(const QString &kind, const QVariantMap &data = {})
    {
        ScreenStack::instance().open(kind, data);
    }
    Q_INVOKABLE QString currentKind() const { return ScreenStack::instance().currentKind(); }
    Q_INVOKABLE QStringList names() const { return m_env->net->names(); }
    Q_INVOKABLE bool reply(const QString &name, const QString &body)
    {
        return m_env->net->reply(name, body.toUtf8());
    }
    Q_INVOKABLE void advance(int ms) { m_env->clock->advance(ms); }
    /// The media server takes the screen's connection.
    Q_INVOKABLE void connectMedia() { m_env->media->last()->succeed(); }
    Q_INVOKABLE QStringList media() const { return m_env->media->log; }
    /// Pictures of the stream opened by that log entry come, or stop.
    Q_INVOKABLE bool show(const QString &event, bool showing)
    {
        FakeStream *stream = m_env->media->stream(event);
        if (stream)
            stream->setShowing(showing);
        return stream;
    }

private:
    std::optional<TestEnv> m_env;
};

class Setup : public QuickTestSetup {
public:
    Setup()
        : QuickTestSetup(&m_fixture)
    {
    }

private:
    Fixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(roomviews, Setup)
#include "tst_roomviews.moc"
