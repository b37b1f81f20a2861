#pragma once

#include <QObject>

class QQmlEngine;

/// The set-up object of a Qt Quick Test executable: the module's import path, and a fixture
/// object exposed to the QML tests as `fixture`.
class QuickTestSetup : public QObject {
    Q_OBJECT
public:
    explicit QuickTestSetup(QObject *fixture)
        : m_fixture(fixture)
    {
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();

private:
    QObject *m_fixture;
};
