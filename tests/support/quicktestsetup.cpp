/*
 * Qt Quick Test calls these slots by name: the engine is prepared before test QML loads, the
 * shared screen stack reset afterwards.
 */
#include "quicktestsetup.h"

#include "app/screenstack.h"

#include <QQmlContext>
#include <QQmlEngine>

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/qt/qml")); // not a default import path before 6.5
    engine->rootContext()->setContextProperty(QStringLiteral("fixture"), m_fixture);
}

void QuickTestSetup::cleanupTestCase()
{
    ScreenStack::instance().reset();
}
