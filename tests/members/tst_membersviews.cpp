// The members screens' views with their logic, over a fake transport.
#include "popup/alert.h"
#include "quicktestsetup.h"
#include "session/sessionpseudo.h"
#include "testenv.h"

#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QtQuickTest>

#include <optional>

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

void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    if (!item->isVisible())
        return;
    visit(item);
    // A drop-down list is named as a whole; its text display is part of it.
    if (item->inherits("QQuickComboBox"))
        return;
    for (QQuickItem *child : item->childItems())
        walk(child, visit);
}

} // namespace

/// What the QML tests drive and read: the stack, the fake server, the pop-ups.
class Fixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void reset()
    {
        m_env.emplace();
        sessionpseudo::instance().setPhotomembrea(QString());
    }
    Q_INVOKABLE void open(const QString &kind, const QVariantMap &data = {})
    {
        ScreenStack::instance().open(kind, data);
    }
    Q_INVOKABLE QString currentKind() const { return ScreenStack::instance().currentKind(); }
    Q_INVOKABLE QVariantMap currentData() const { return ScreenStack::instance().currentData(); }
    Q_INVOKABLE int count(const QString &name) const { return m_env->net->count(name); }
    Q_INVOKABLE QString param(const QString &name, const QString &key) const
    {
        const FakeTransport::Sent *sent = m_env->net->last(name);
        return sent ? m_env->net->param(*sent, key) : QStringLiteral("(not sent)");
    }
    Q_INVOKABLE bool reply(const QString &name, const QString &body)
    {
        return m_env->net->reply(name, body.toUtf8());
    }
    Q_INVOKABLE QStringList alerts() const
    {
        QStringList out;
        for (Alert *a : AlertHost::instance().alerts())
            out << a->message();
        return out;
    }
    Q_INVOKABLE void setPhotomembrea(const QString &value)
    {
        sessionpseudo::instance().setPhotomembrea(value);
    }
    /// Visible buttons, entries and drop-down lists under root that a screen reader could not
    /// name.
    Q_INVOKABLE QStringList unnamedControls(QQuickItem *root) const
    {
        QStringList out;
        walk(root, [&](QQuickItem *item) {
            const bool control = item->inherits("QQuickAbstractButton")
                || item->inherits("QQuickTextInput") || item->inherits("QQuickComboBox");
            if (control && accessibleName(item).isEmpty())
                out << QString::fromLatin1(item->metaObject()->className());
        });
        return out;
    }

private:
    std::optional<TestEnv> m_env;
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

QUICK_TEST_MAIN_WITH_SETUP(membersviews, Setup)
#include "tst_membersviews.moc"
