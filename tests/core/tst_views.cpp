/*
 * Runs the QML test cases under the name views, with a fixture object that lets them open alerts
 * for a chosen screen size, density and manufacturer.
 */
#include "app/fonts.h"
#include "popup/alert.h"
#include "quicktestsetup.h"
#include "testenv.h"

#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

/// Hands the QML tests pop-ups that describe a given device.
class Fixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE Alert *alertOn(int width, int height, double dpi, const QString &manufacturer)
    {
        Alert *alert = Alert::show(this, QStringLiteral("Bonjour"));
        alert->setDevice({ width, height }, dpi, manufacturer);
        return alert;
    }
    Q_INVOKABLE void closeAlerts() { TestEnv::closeAlerts(); }
};

class Setup : public QuickTestSetup {
    Q_OBJECT
public:
    // The base is constructed before m_fixture, so its constructor may store this pointer but must
    // not use the object yet.
    Setup()
        : QuickTestSetup(&m_fixture)
    {
    }

public Q_SLOTS:
    void applicationAvailable() { fonts::registerEmbedded(); }

private:
    Fixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)
#include "tst_views.moc"
