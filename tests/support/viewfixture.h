#pragma once

#include "testenv.h"

#include <QObject>
#include <QQuickItem>

#include <memory>

/// What a Qt Quick test of screens drives and reads, exposed to QML as `fixture`: a fresh
/// test environment, the stack, the fake server's requests, the pop-ups, and the visible
/// items by accessible name.
class ViewFixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void reset() { m_env = std::make_unique<TestEnv>(); }
    Q_INVOKABLE void open(const QString &kind, const QVariantMap &data = {});
    Q_INVOKABLE QString currentKind() const;
    Q_INVOKABLE bool reply(const QString &name, const QString &body);
    /// Fails the last pending request of that name: with that status, or without an answer.
    Q_INVOKABLE bool fail(const QString &name, int status = 0);
    Q_INVOKABLE int count(const QString &name) const { return m_env->net->count(name); }
    /// A parameter of the last request of that name, or "(not sent)".
    Q_INVOKABLE QString param(const QString &name, const QString &key) const;
    /// The file the last request of that name streams its answer to.
    Q_INVOKABLE QString saveTo(const QString &name) const;
    /// The messages of the open pop-ups.
    Q_INVOKABLE QStringList alerts() const;
    /// Answers the open yes/no question; false if there is none.
    Q_INVOKABLE bool answer(bool yes);
    Q_INVOKABLE void closeAlerts() { TestEnv::closeAlerts(); }

    /// Accessible names of the visible items under root.
    Q_INVOKABLE QStringList names(QQuickItem *root) const;
    /// The visible item under root with that accessible name, a control before a label that
    /// names it, or null.
    Q_INVOKABLE QQuickItem *named(QQuickItem *root, const QString &name) const;
    /// Visible buttons and entries under root that a screen reader could not name.
    Q_INVOKABLE QStringList unnamedControls(QQuickItem *root) const;

    TestEnv &env() { return *m_env; }

private:
    std::unique_ptr<TestEnv> m_env;
};
