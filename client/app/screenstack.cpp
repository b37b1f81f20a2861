/*
 * Keeps the history of opened screens and announces each move through navigated, with the view to
 * load and its data. The running screen is always ended before the entries change.
 */
#include "screenstack.h"

#include "screen.h"

using namespace Qt::StringLiterals;

ScreenStack &ScreenStack::instance()
{
    static auto *stack = new ScreenStack;
    return *stack;
}

ScreenStack *ScreenStack::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership of the shared object and delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString ScreenStack::currentKind() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().kind;
}

Record ScreenStack::currentData() const
{
    return m_entries.isEmpty() ? Record() : m_entries.last().data;
}

QUrl ScreenStack::viewUrl(const QString &kind)
{
    if (kind.isEmpty())
        return {};
    const QString type = kind.left(1).toUpper() + kind.mid(1) + u"View.qml"_s;
    return QUrl(u"qrc:/qt/qml/Velunor/views/"_s + type);
}

void ScreenStack::open(const QString &kind, const QVariantMap &data)
{
    endCurrent();
    // Appended before the signal, because the new screen reads currentData() when its view
    // completes.
    m_entries.append({ kind, data });
    Q_EMIT navigated(viewUrl(kind), data, true);
}

void ScreenStack::back()
{
    // The first entry cannot be left: with one entry nothing is ended or announced.
    if (m_entries.size() <= 1)
        return;
    endCurrent();
    m_entries.removeLast();
    Q_EMIT navigated(viewUrl(currentKind()), currentData(), false);
}

void ScreenStack::attach(Screen *screen)
{
    m_current = screen;
}

void ScreenStack::endCurrent()
{
    if (m_current)
        m_current->remove();
    m_current = nullptr;
}

void ScreenStack::reset()
{
    endCurrent();
    m_entries.clear();
}
