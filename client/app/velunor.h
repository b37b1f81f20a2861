#pragma once

#include "ops/shell.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <functional>

class HeapTrim;
class KeepAwake;
class QWindow;
class Reply;

/// The application object: first screen, version check, keeping awake and the exit sequence.
class velunor : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Velunor)
    QML_SINGLETON
    Q_PROPERTY(double version READ version NOTIFY versionChanged)

public:
    explicit velunor(QObject *parent = nullptr);
    ~velunor() override;
    static velunor *create(QQmlEngine *, QJSEngine *);
    static velunor *instance();

    double version() const { return m_version; }
    /// Opens the first screen, inscription, with no data.
    void start();
    /// Start-up work once the interface exists; window is the main window (may be null). With a
    /// Qt Quick window, keeping awake and the version check wait for its first frame.
    void initialisation(QWindow *window);
    void checkMAJ(const ops::LatestVersion &latest);
    void valideMAJ();
    void onExitApplication();

    /// Where the package descriptor is read from; tests point it elsewhere.
    void setDescriptorPath(const QString &path) { m_descriptorPath = path; }
    /// How an address is opened in the system browser; tests record it instead.
    void setUrlOpener(std::function<void(const QUrl &)> opener) { m_openUrl = std::move(opener); }
    /// How the heap's free memory is given back once the screens rest; tests count the calls.
    void setHeapRelease(std::function<void()> release);

Q_SIGNALS:
    void versionChanged();
    /// The exit sequence's 3000 ms are over: the application must quit.
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchLifecycle(QWindow *window);
    void sendCheckVersion();

    double m_version = 0;
    bool m_quitting = false;
    ops::LatestVersion m_lastVersion;
    QString m_descriptorPath;
    std::function<void(const QUrl &)> m_openUrl;
    KeepAwake *m_awake;
    HeapTrim *m_trim;
    QPointer<QWindow> m_window;
};
