#include "popup/alert.h"
#include "quicktestsetup.h"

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

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)
#include "tst_views.moc"
