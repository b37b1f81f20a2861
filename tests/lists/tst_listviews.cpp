#include "app/recordlistmodel.h"
#include "quicktestsetup.h"
#include "testenv.h"

#include <QAccessible>
#include <QJSEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QtQuickTest>

#include <optional>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

using namespace Qt::StringLiterals;

namespace {

// What a screen reader finds under an item: every visible accessible, depth first.
void collect(QAccessibleInterface *iface, const std::function<void(QAccessibleInterface *)> &visit)
{
    if (!iface || iface->state().invisible)
        return;
    visit(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), visit);
}

// From an item that may itself not be accessible (a bare list), through its children.
void collect(QQuickItem *item, const std::function<void(QAccessibleInterface *)> &visit)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item))
        return collect(iface, visit);
    if (item->isVisible())
        for (QQuickItem *child : item->childItems())
            collect(child, visit);
}

QString roleName(QAccessible::Role role)
{
    static const QHash<QAccessible::Role, QString> names { { QAccessible::Button, u"bouton"_s },
        { QAccessible::EditableText, u"saisie"_s }, { QAccessible::Graphic, u"image"_s },
        { QAccessible::ListItem, u"ligne"_s }, { QAccessible::StaticText, u"texte"_s },
        { QAccessible::List, u"liste"_s }, { QAccessible::RadioButton, u"choix"_s },
        { QAccessible::Indicator, u"indicateur"_s } };
    return names.value(role, QString::number(role, 16));
}

} // namespace

/// The fake transport for the views, a list model of members the QML tests fill, and what the
/// accessibility layer exposes of a view (the names and actions a screen reader gets).
class Fixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void reset()
    {
        // A screen reader starts asking once the view is shown (screenReader(), press()).
        QAccessible::setActive(false);
        m_env.reset();
        m_env.emplace();
        m_model = std::make_unique<RecordListModel>(
            u"pseudo"_s, QStringList { u"pseudo"_s, u"photo"_s, u"region"_s, u"genre"_s });
        // Handed to QML by model(), but owned here: the engine must not collect it.
        QJSEngine::setObjectOwnership(m_model.get(), QJSEngine::CppOwnership);
    }
    Q_INVOKABLE void open(const QString &kind, const QVariantMap &data = {})
    {
        ScreenStack::instance().open(kind, data);
    }
    Q_INVOKABLE QString currentKind() const { return ScreenStack::instance().currentKind(); }
    Q_INVOKABLE bool reply(const QString &name, const QString &body)
    {
        return m_env->net->reply(name, body.toUtf8());
    }
    Q_INVOKABLE bool fail(const QString &name) { return m_env->net->fail(name); }
    Q_INVOKABLE int count(const QString &name) const { return m_env->net->count(name); }

    Q_INVOKABLE RecordListModel *model() const { return m_model.get(); }
    Q_INVOKABLE void setMembers(const QVariantList &rows)
    {
        QList<Record> records;
        for (const QVariant &row : rows)
            records << row.toMap();
        m_model->setRows(records);
    }
    Q_INVOKABLE void failMembers() { m_model->markFailed(); }

    /// "role name" of each accessible under root as the accessibility layer gives them ("bouton
    /// Menu", "saisie Pseudo"); a password entry is marked " [mot de passe]", an accessible with
    /// a press action " [action]".
    Q_INVOKABLE QStringList screenReader(QQuickItem *root) const
    {
        QAccessible::setActive(true);
        QStringList out;
        collect(root, [&](QAccessibleInterface *iface) {
            QString line = roleName(iface->role()) + u' ' + iface->text(QAccessible::Name);
            if (iface->state().passwordEdit)
                line += u" [mot de passe]"_s;
            if (iface->actionInterface()
                && iface->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::pressAction()))
                line += u" [action]"_s;
            out << line;
        });
        return out;
    }
    /// Like screenReader(), only what a screen reader is told is showing: in the window and not
    /// hidden.
    Q_INVOKABLE QStringList showing(QQuickItem *root) const
    {
        QAccessible::setActive(true);
        QStringList out;
        collect(root, [&](QAccessibleInterface *iface) {
            if (!iface->state().offscreen)
                out << roleName(iface->role()) + u' ' + iface->text(QAccessible::Name);
        });
        return out;
    }
    /// Presses, through the accessibility layer, the accessible under root with that name.
    Q_INVOKABLE bool press(QQuickItem *root, const QString &name) const
    {
        QAccessible::setActive(true);
        QAccessibleInterface *found = nullptr;
        collect(root, [&](QAccessibleInterface *iface) {
            if (!found && iface->text(QAccessible::Name) == name && iface->actionInterface())
                found = iface;
        });
        if (!found)
            return false;
        found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

private:
    std::optional<TestEnv> m_env;
    std::unique_ptr<RecordListModel> m_model;
};

class Setup : public QuickTestSetup {
public:
    Setup()
        : QuickTestSetup(&m_fixture)
    {
        QQuickStyle::setStyle(u"Material"_s); // the client's style, its sizes and paddings
    }

private:
    Fixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(listviews, Setup)
#include "tst_listviews.moc"
