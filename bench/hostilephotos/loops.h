#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>

/// What one kind of request met: its answers by status (0: none by the end of the run), and
/// the latencies of those answered.
struct Tally {
    QMap<int, int> statuses;
    QList<double> latenciesMs;
    void add(int status, double ms);
    double percentile(double p) const;
};

/// One member sending the same request again as soon as the last one is answered, until the
/// deadline, when the request in flight is given up; each with its own connections, as
/// separate devices would have.
class RequestLoop : public QObject {
    Q_OBJECT
public:
    RequestLoop(quint16 port, QByteArray token, Tally &tally, qint64 deadlineMs);
    /// The request, its form fields already encoded; `then` runs after each answer that is 200.
    void start(QByteArray path, QByteArray body, QByteArray then = {}, int pauseMs = 0);

    /// Sends nothing more; the request in flight is given up.
    void stop();

Q_SIGNALS:
    void answered();
    void done();

private:
    void send();
    QNetworkRequest request(const QByteArray &path) const;

    QNetworkAccessManager m_network;
    quint16 m_port;
    QByteArray m_token, m_path, m_body, m_then;
    Tally &m_tally;
    int m_pauseMs = 0;
    QElapsedTimer m_clock;
    QNetworkReply *m_inFlight = nullptr;
    bool m_stopped = false;
};

/// One request on its own: its status (0 when unanswered within `timeoutMs`) and its time.
std::pair<int, double> oneRequest(quint16 port, const QByteArray &token, const QByteArray &path,
    const QByteArray &body, int timeoutMs);
/// Registers a member and gives its number and token; empty on failure.
std::pair<QByteArray, QByteArray> registerMember(quint16 port, const QByteArray &pseudo);
/// The upload form of a photo, as the client sends it.
QByteArray uploadForm(const QByteArray &number, const QByteArray &jpeg);
