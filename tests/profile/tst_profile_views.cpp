#include "app/language.h"
#include "quicktestsetup.h"
#include "session/sessionpseudo.h"
#include "testenv.h"

#include <QImage>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

namespace {

QString accessibleName(const QQuickItem *item)
{
    for (const QObject *child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("name").toString();
    return {};
}

bool isControl(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit") || item->inherits("QQuickComboBox");
}

// Visible items; a drop-down list counts as one control, its inner text item with it.
void walk(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    if (!item->isVisible())
        return;
    visit(item);
    if (item->inherits("QQuickComboBox"))
        return;
    for (QQuickItem *child : item->childItems())
        walk(child, visit);
}

} // namespace

/// A signed-in member, the fake transport and virtual clock, a photo on disk, and lookups of
/// the views' items by accessible name.
class Fixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void reset()
    {
        m_env = std::make_unique<TestEnv>();
        sessionpseudo &s = sessionpseudo::instance();
        s.clear();
        s.setPseudo(QStringLiteral("Lucie"));
        s.setIndice(QStringLiteral("7"));
    }
    Q_INVOKABLE void open(const QString &kind) { ScreenStack::instance().open(kind); }
    Q_INVOKABLE QString currentKind() const { return ScreenStack::instance().currentKind(); }
    Q_INVOKABLE bool reply(const QString &name, const QString &body)
    {
        return m_env->net->reply(name, body.toUtf8());
    }
    Q_INVOKABLE QStringList sent() const { return m_env->net->names(); }
    Q_INVOKABLE QString param(const QString &name, const QString &key) const
    {
        const auto *sent = m_env->net->last(name);
        return sent ? m_env->net->param(*sent, key) : QString();
    }
    Q_INVOKABLE QStringList alerts() const
    {
        QStringList out;
        for (Alert *a : AlertHost::instance().alerts())
            out << a->message();
        return out;
    }
    /// A JPEG on disk, as a file: URL.
    Q_INVOKABLE QUrl photo()
    {
        const QString path = m_dir.filePath(QStringLiteral("photo.jpg"));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        picture.save(path, "JPEG");
        return QUrl::fromLocalFile(path);
    }
    Q_INVOKABLE QStringList names(QQuickItem *root) const
    {
        QStringList out;
        walk(root, [&](QQuickItem *item) {
            if (const QString name = accessibleName(item); !name.isEmpty())
                out << name;
        });
        return out;
    }
    Q_INVOKABLE QQuickItem *named(QQuickItem *root, const QString &name) const
    {
        QQuickItem *found = nullptr;
        walk(root, [&](QQuickItem *item) {
            if (!found && isControl(item) && accessibleName(item) == name)
                found = item;
        });
        return found;
    }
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
    QTemporaryDir m_dir;
};

class Setup : public QuickTestSetup {
    Q_OBJECT
public:
    Setup()
        : QuickTestSetup(&m_fixture)
    {
    }

public Q_SLOTS:
    // French as the application speaks it.
    void applicationAvailable() { language::useFrench(*QCoreApplication::instance()); }

private:
    Fixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(profile_views, Setup)
#include "tst_profile_views.moc"
