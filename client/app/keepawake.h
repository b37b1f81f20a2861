#pragma once

#include <QObject>

/// Keeps the screen from dimming or sleeping while the application runs. On the Linux desktop
/// it asks the session's screen saver over D-Bus; elsewhere the platform layer does it.
class KeepAwake : public QObject {
    Q_OBJECT
public:
    explicit KeepAwake(QObject *parent = nullptr);
    ~KeepAwake() override;
    bool engage();
    bool isEngaged() const { return m_cookie != 0; }

private:
    uint m_cookie = 0;
};
