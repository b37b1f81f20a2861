/*
 * Gives QML tests a handle on the shared screen stack and alert host, on the fake transport inside
 * m_env, and on the tree of visual items. reset() has to run before a method that goes through
 * m_env, which is empty until then. Lookups by accessible name share walk(), which visits a parent
 * before its children.
 */
#include "viewfixture.h"

#include <QQuickItem>

#include <functional>

namespace {

// An item without the attached object gives an empty text, just like one whose name is empty.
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
    // inherits() compares class names along the whole base chain, so types derived from these in
    // QML count too.
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit") || item->inherits("QQuickComboBox");
}

// Visible items; a drop-down list is named as a whole, its text display is part of it.
void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    // A hidden item ends its branch: its children are not visited.
    if (!item || !item->isVisible())
        return;
    visit(item);
    if (item->inherits("QQuickComboBox"))
        return;
    for (QQuickItem *child : item->childItems())
        walk(child, visit);
}

} // namespace

void ViewFixture::reset()
{
    // The old environment goes first, so that its destructor clears the shared stack and alerts
    // before the new one installs itself.
    m_env.reset();
    m_env.emplace();
}

void ViewFixture::open(const QString &kind, const QVariantMap &data)
{
    ScreenStack::instance().open(kind, data);
}

QString ViewFixture::currentKind() const
{
    return ScreenStack::instance().currentKind();
}

QVariantMap ViewFixture::currentData() const
{
    return ScreenStack::instance().currentData();
}

QString ViewFixture::param(const QString &name, const QString &key) const
{
    const FakeTransport::Sent *sent = m_env->net->last(name);
    return sent ? m_env->net->param(*sent, key) : QStringLiteral("(not sent)");
}

bool ViewFixture::fail(const QString &name, int status)
{
    // fail(name, 404) gives a refusal with status 404; a status of 0 or less gives a Deadline
    // failure.
    return m_env->net->fail(
        name, status > 0 ? Failure::refused(status) : Failure { Failure::Deadline });
}

QString ViewFixture::saveTo(const QString &name) const
{
    const FakeTransport::Sent *sent = m_env->net->last(name);
    return sent ? sent->request.saveTo : QStringLiteral("(not sent)");
}

bool ViewFixture::answer(bool yes)
{
    for (Alert *a : AlertHost::instance().alerts()) {
        // Closed alerts and those with okBool() set are passed over; only the first one left is
        // answered.
        if (!a->isOpen() || a->okBool())
            continue;
        yes ? a->pressYes() : a->pressNo();
        return true;
    }
    return false;
}

bool ViewFixture::reply(const QString &name, const QString &body)
{
    return m_env->net->reply(name, body.toUtf8());
}

QStringList ViewFixture::alerts() const
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << a->message();
    return out;
}

void ViewFixture::pressYes()
{
    // Needs at least one alert in the list, as last() has nothing to return from an empty one.
    AlertHost::instance().alerts().last()->pressYes();
}

QStringList ViewFixture::names(QQuickItem *root) const
{
    QStringList out;
    walk(root, [&](QQuickItem *item) {
        if (const QString name = accessibleName(item); !name.isEmpty())
            out << name;
    });
    return out;
}

QQuickItem *ViewFixture::named(QQuickItem *root, const QString &name) const
{
    QQuickItem *control = nullptr;
    QQuickItem *other = nullptr;
    walk(root, [&](QQuickItem *item) {
        if (accessibleName(item) != name)
            return;
        // Each slot keeps its first match. With a label "Name" ahead of an entry "Name", the label
        // fills other and the entry fills control, which is returned.
        QQuickItem *&slot = isControl(item) ? control : other;
        if (!slot)
            slot = item;
    });
    return control ? control : other;
}

QStringList ViewFixture::unnamedControls(QQuickItem *root) const
{
    QStringList out;
    walk(root, [&](QQuickItem *item) {
        if (isControl(item) && accessibleName(item).isEmpty())
            out << QString::fromLatin1(item->metaObject()->className());
    });
    return out;
}
