#pragma once

#include "results.h"
#include "transport.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

#include <functional>

class Timer;
class Alert;

/// Base of every screen's logic. A screen owns its timers and its pending operations; all of
/// them are released when the screen is removed, whichever way it is left, so no late answer
/// or tick ever reaches a screen that is gone.
class Screen : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("base of the screens")
    Q_PROPERTY(QVariantMap screenData READ screenData NOTIFY liveChanged)
    Q_PROPERTY(bool live READ isLive NOTIFY liveChanged)

public:
    using Handler = std::function<void(const QByteArray &body)>;
    using FailureHandler = std::function<void()>;

    explicit Screen(QObject *parent = nullptr);
    ~Screen() override;

    void classBegin() override { }
    /// The view is complete: the screen takes the stack's data and starts.
    void componentComplete() override;

    /// Starts the screen with its data (the view does it through componentComplete).
    void start(const Record &data);
    /// Ends the screen: stops its timers, drops its pending operations, runs removed().
    void remove();

    Record screenData() const { return m_data; }
    bool isLive() const { return m_live; }

Q_SIGNALS:
    void liveChanged();

protected:
    /// The screen's creation work: first requests, timers.
    virtual void created() { }
    /// The screen's removal handling, after its timers and operations are gone.
    virtual void removed() { }

    /// Sends an operation; handler runs on its result unless the screen has gone. onFailure,
    /// when given, runs instead if the request fails (deadline, refusal), likewise only while
    /// the screen lives; most screens give none, as failures change nothing. With neither, the
    /// operation is not tied to the screen: leaving the screen does not drop it.
    void send(const Operation &operation, const Params &params = {}, Handler handler = {},
        FailureHandler onFailure = {});
    /// A timer owned by the screen, not started.
    Timer *makeTimer(int intervalMs, std::function<void()> tick, bool singleShot = false);
    /// Starts the presence heartbeat: deconnexion every 2000 ms, first one period later.
    void startHeartbeat();
    /// Stops it, on the screen's ways out that must not leave it running.
    void stopHeartbeat();
    Timer *heartbeat() const { return m_heartbeat; }
    /// Opens another screen on top (which ends this one).
    void open(const QString &kind, const Record &data = {});
    /// A message pop-up of the usual width 200, title "Attention".
    Alert *alert(const QString &message);

    Record m_data;

private:
    QList<Timer *> m_timers;
    Timer *m_heartbeat = nullptr;
    QList<class Reply *> m_replies;
    bool m_live = false;
    bool m_ended = false;
};
