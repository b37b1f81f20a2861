// The views in the client's style, left alone or given answers that change nothing, over a fake
// transport, a virtual clock and a fake media layer that shows no picture.
#include "app/screenstack.h"
#include "app/steadycursor.h"
#include "session/sessionpseudo.h"
#include "viewfixture.h"

#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

/// Lea signed in; the screen's timers move with advance(), its invokables run with invoke().
class Fixture : public ViewFixture {
    Q_OBJECT
public:
    void reset() override
    {
        ViewFixture::reset();
        sessionpseudo::instance().setPseudo(QStringLiteral("Lea"));
    }
    Q_INVOKABLE void advance(int ms) { env().clock->advance(ms); }
    Q_INVOKABLE bool invoke(const QString &method)
    {
        return QMetaObject::invokeMethod(ScreenStack::instance().current(), qPrintable(method));
    }
};

class Setup : public FixtureSetup<Fixture> {
public:
    Setup()
    {
        // The client's style and cursor, as main() sets them.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        steadycursor::install();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(restingviews, Setup)
#include "tst_restingviews.moc"
