#include "quicktestsetup.h"
#include "testenv.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

namespace {

QString accessibleName(const QQuickItem *item)
{
    // The Accessible attached object is a child of the item it is attached to.
    for (const QObject *child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("name").toString();
    return {};
}

bool isControl(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickItemDelegate");
}

void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    if (!item->isVisible())
        return;
    visit(item);
    for (QQuickItem *child : item->childItems())
        walk(child, visit);
}

} // namespace

/// The fake transport and virtual clock for the views, and lookups by accessible name.
class Fixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void reset() { m_env = std::make_unique<TestEnv>(); }
    Q_INVOKABLE void open(const QString &kind) { ScreenStack::instance().open(kind); }
    Q_INVOKABLE QString currentKind() const { return ScreenStack::instance().currentKind(); }
    Q_INVOKABLE bool reply(const QString &name, const QString &body)
    {
        return m_env->net->reply(name, body.toUtf8());
    }
    Q_INVOKABLE bool fail(const QString &name) { return m_env->net->fail(name); }
    Q_INVOKABLE int count(const QString &name) const { return m_env->net->count(name); }
    Q_INVOKABLE QStringList alerts() const
    {
        QStringList out;
        for (Alert *a : AlertHost::instance().alerts())
            out << a->message();
        return out;
    }

    /// Accessible names of the visible items under root.
    Q_INVOKABLE QStringList names(QQuickItem *root) const
    {
        QStringList out;
        walk(root, [&](QQuickItem *item) {
            if (const QString name = accessibleName(item); !name.isEmpty())
                out << name;
        });
        return out;
    }
    /// The visible item under root with that accessible name, a control before a label that
    /// names it, or null.
    Q_INVOKABLE QQuickItem *named(QQuickItem *root, const QString &name) const
    {
        QQuickItem *control = nullptr;
        QQuickItem *other = nullptr;
        walk(root, [&](QQuickItem *item) {
            if (accessibleName(item) != name)
                return;
            QQuickItem *&slot = isControl(item) ? control : other;
            if (!slot)
                slot = item;
        });
        return control ? control : other;
    }
    /// Visible buttons and entries under root that a screen reader could not name.
    Q_INVOKABLE QStringList unnamedControls(QQuickItem *root) const
    {
        QStringList out;
        walk(root, [&](QQuickItem *item) {
            if (isControl(item) && accessibleName(item).isEmpty())
                out << QString::fromLatin1(item->metaObject()->className());
        });
        return out;
    }

private:
    std::unique_ptr<TestEnv> m_env;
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

QUICK_TEST_MAIN_WITH_SETUP(signin_views, Setup)
#include "tst_signin_views.moc"
