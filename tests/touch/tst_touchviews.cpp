/*
 * Starts the Qt Quick tests with TouchFixture behind their setup.
 */
#include "touchfixture.h"

#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

QUICK_TEST_MAIN_WITH_SETUP(touch_views, FixtureSetup<TouchFixture>)
