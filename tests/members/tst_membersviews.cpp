// The members screens' views with their logic, over a fake transport.
#include "session/sessionpseudo.h"
#include "viewfixture.h"

#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

/// The members screens' views over the fake server, for a member without a photo until a test
/// gives one.
class Fixture : public ViewFixture {
    Q_OBJECT
public:
    void reset() override
    {
        ViewFixture::reset();
        sessionpseudo::instance().setPhotomembrea(QString());
    }
    Q_INVOKABLE void setPhotomembrea(const QString &value)
    {
        sessionpseudo::instance().setPhotomembrea(value);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(membersviews, FixtureSetup<Fixture>)
#include "tst_membersviews.moc"
