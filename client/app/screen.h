#pragma once

#include "ops/call.h"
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
    /// An answer that the member waits for (sent with ask()) is awaited.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    using FailureHandler = std::function<void(const Failure &failure)>;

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
    bool isBusy() const { return m_awaited > 0; }

Q_SIGNALS:
    void liveChanged();
    void busyChanged();

protected:
    using Handler = std::function<void(const QByteArray &body)>;

    /// The screen's creation work: first requests, timers.
    virtual void created() { }
    /// The screen's removal handling, after its timers and operations are gone. It may still
    /// send fire-and-forget requests.
    virtual void removed() { }

    /// A fire-and-forget request: not tied to the screen, so leaving right after sending it
    /// does not drop it.
    void send(const Request &request);
    /// The same, with an answer that still counts once the screen has gone (the session
    /// follows what the request changed): onAnswer runs whether or not the screen lives, with
    /// the decoder's "nothing usable" answer when the request fails.
    template <typename Answer, typename OnAnswer>
    void sendFollowed(const ops::Call<Answer> &call, OnAnswer onAnswer)
    {
        sendWithAnswer(call.request, decoded(call, std::move(onAnswer)));
    }
    /// An operation whose answer the member waits for: the screen is busy until it comes.
    /// onAnswer gets the decoded answer, onFailure the failure; either runs only while the
    /// screen lives.
    template <typename Answer, typename OnAnswer>
    void ask(const ops::Call<Answer> &call, OnAnswer onAnswer, const FailureHandler &onFailure = {})
    {
        request(call.request, decoded(call, std::move(onAnswer)), onFailure, true);
    }
    /// The same for a request the screen sends on its own (polls, first loads): not busy.
    template <typename Answer, typename OnAnswer>
    void poll(
        const ops::Call<Answer> &call, OnAnswer onAnswer, const FailureHandler &onFailure = {})
    {
        request(call.request, decoded(call, std::move(onAnswer)), onFailure, false);
    }
    /// Runs then once the fire-and-forget writes on their way have settled, while the screen
    /// lives: a list reloaded after an action then shows the action's effect.
    void afterWrites(std::function<void()> then);

    /// A timer owned by the screen, not started.
    Timer *makeTimer(int intervalMs, std::function<void()> tick, bool singleShot = false);
    /// Starts the presence heartbeat: deconnexion every 2000 ms, first one period later.
    void startHeartbeat();
    /// Opens another screen on top (which ends this one).
    void open(const QString &kind, const Record &data = {});
    /// A message pop-up of the usual width 200, title "Attention".
    Alert *alert(const QString &message);
    /// What the member is told of an insecure failure: cleartext refused or a certificate.
    static QString insecureNotice(const Failure &failure);

    Record m_data;

private:
    template <typename Answer, typename OnAnswer>
    static Handler decoded(const ops::Call<Answer> &call, OnAnswer onAnswer)
    {
        return [decode = call.decode, onAnswer = std::move(onAnswer)](
                   const QByteArray &body) { onAnswer(decode(body)); };
    }
    void request(const Request &request, Handler handler, FailureHandler onFailure, bool awaited);
    void insecure(const Failure &failure, bool tell, bool awaited);
    void sendWithAnswer(const Request &request, const Handler &handler);
    void setAwaited(int change);

    QList<Timer *> m_timers;
    bool m_insecure = false; ///< a request met an insecure connection: polls are over
    int m_alerts = 0; ///< alerts shown so far
    QList<class Reply *> m_replies;
    int m_awaited = 0;
    bool m_live = false;
    bool m_removing = false;
    bool m_ended = false;
};
