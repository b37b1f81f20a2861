#pragma once

#include "quicktestsetup.h"
#include "testenv.h"

#include <QVariantMap>

#include <optional>

class QQuickItem;

/// What the QML tests of the views drive and read, as `fixture`: the stack, the fake server and
/// clock of a fresh TestEnv for each test, the pop-ups, and the views' items by accessible name.
/// A test area derives from it for what only its screens need.
class ViewFixture : public QObject {
    Q_OBJECT
public:
    /// A fresh environment; called by each QML test's init().
    Q_INVOKABLE virtual void reset();
    Q_INVOKABLE void open(const QString &kind, const QVariantMap &data = {});
    Q_INVOKABLE QString currentKind() const;
    Q_INVOKABLE QVariantMap currentData() const;

    /// The names of the operations sent, in order.
    Q_INVOKABLE QStringList names() const { return m_env->net->names(); }
    Q_INVOKABLE QStringList sent() const { return names(); }
    Q_INVOKABLE int count(const QString &name) const { return m_env->net->count(name); }
    /// A parameter of the last request of that name, "(not sent)" when there is none.
    Q_INVOKABLE QString param(const QString &name, const QString &key) const;
    Q_INVOKABLE bool reply(const QString &name, const QString &body);
    /// Fails the last pending request of that name: with that status, or without an answer.
    Q_INVOKABLE bool fail(const QString &name, int status = 0);
    /// The file the last request of that name streams its answer to.
    Q_INVOKABLE QString saveTo(const QString &name) const;

    Q_INVOKABLE QStringList alerts() const;
    Q_INVOKABLE void pressYes();
    /// Answers the open yes/no question; false if there is none.
    Q_INVOKABLE bool answer(bool yes);
    Q_INVOKABLE void closeAlerts() { TestEnv::closeAlerts(); }

    /// Accessible names of the visible items under root.
    Q_INVOKABLE QStringList names(QQuickItem *root) const;
    /// The visible item under root with that accessible name, a control before a label that
    /// names it, or null.
    Q_INVOKABLE QQuickItem *named(QQuickItem *root, const QString &name) const;
    /// Visible buttons, entries and drop-down lists under root that a screen reader could not
    /// name.
    Q_INVOKABLE QStringList unnamedControls(QQuickItem *root) const;

    TestEnv &env() { return *m_env; }

private:
    std::optional<TestEnv> m_env;
};

/// The set-up of a Qt Quick Test executable whose tests use a fixture of type F.
template <typename F> class FixtureSetup : public QuickTestSetup {
public:
    FixtureSetup()
        : QuickTestSetup(&m_fixture)
    {
    }

private:
    F m_fixture;
};
