// The account and forgotten password views with their logic, over a fake transport.
#include "quicktestsetup.h"
#include "viewfixture.h"

#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

class Setup : public QuickTestSetup {
public:
    Setup()
        : QuickTestSetup(&m_fixture)
    {
    }

private:
    ViewFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(account_views, Setup)
