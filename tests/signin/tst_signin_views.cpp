/*
 * Runs the signin_views Qt Quick tests with ViewFixture as their setup.
 */
#include "viewfixture.h"

#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

QUICK_TEST_MAIN_WITH_SETUP(signin_views, FixtureSetup<ViewFixture>)
