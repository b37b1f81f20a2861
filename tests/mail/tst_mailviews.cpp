// The mail screens' views with their logic, over a fake transport.
#include "popup/alert.h"
#include "quicktestsetup.h"
#include "testenv.h"

#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include <optional>

// For a statically linked QML module, this reference keeps the linker from dropping the plugin,
// without which the import would fail.
Q_IMPORT_QML_PLUGIN(VelunorPlugin)

/// What the QML tests drive and read: the stack, the fake server, the pop-ups.
class Fixture : public QObject {
    Q_OBJECT
public:
    // Call it before names, reply and fail, which use m_env unchecked. emplace destroys the
    // previous environment before building the next, so two never coexist.
    Q_INVOKABLE void reset() { m_env.emplace(); }
    Q_INVOKABLE void open(const QString &kind, const QVariantMap &data = {})
    {
        ScreenStack::instance().open(kind, data);
    }
    Q_INVOKABLE QString currentKind() const { return ScreenStack::instance().currentKind(); }
    Q_INVOKABLE QVariantMap currentData() const { return ScreenStack::instance().currentData(); }
    Q_INVOKABLE QStringList names() const { return m_env->net->names(); }
    Q_INVOKABLE bool reply(const QString &name, const QString &body)
    {
        return m_env->net->reply(name, body.toUtf8());
    }
    Q_INVOKABLE bool fail(const QString &name) { return m_env->net->fail(name); }
    // Needs an open pop-up, as last() on an empty list is invalid.
    Q_INVOKABLE void pressYes() { AlertHost::instance().alerts().last()->pressYes(); }
    Q_INVOKABLE QStringList alerts() const
    {
        QStringList out;
        for (Alert *a : AlertHost::instance().alerts())
            out << a->message();
        return out;
    }

private:
    std::optional<TestEnv> m_env;
};

class Setup : public QuickTestSetup {
public:
    // The base is built before m_fixture, so it receives only an address, not to be used until the
    // member exists.
    Setup()
        : QuickTestSetup(&m_fixture)
    {
    }

private:
    Fixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(mailviews, Setup)
#include "tst_mailviews.moc"
