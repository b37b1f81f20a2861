#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>

/// A registered member of the benchmark.
struct Account {
    QByteArray pseudo;
    QByteArray indice;
    QByteArray token;
};

/// Figures of a driver: latencies of its successful requests, and how the others ended.
struct DriverStats {
    QList<qint64> latenciesUs;
    qint64 refused = 0; ///< 429 or 503: the server declined the load
    qint64 failed = 0;
};

/// Sign-ins at a steady rate while the lobby polls, as starting clients send them.
class SignIns : public QObject {
    Q_OBJECT
public:
    SignIns(quint16 port, QList<Account> accounts, QByteArray password, double perSecond,
        qint64 durationMs);
    void start();
    DriverStats stats() const { return m_stats; }

Q_SIGNALS:
    void finished();

private:
    void signIn();
    void settle();

    quint16 m_port;
    QList<Account> m_accounts;
    QByteArray m_password;
    double m_perSecond;
    qint64 m_durationMs;
    QNetworkAccessManager *m_network = nullptr;
    QElapsedTimer m_clock;
    DriverStats m_stats;
    int m_next = 0;
    int m_inFlight = 0;
    bool m_done = false;
};

/// Members who upload a large picture in a loop: each sends it, then deletes it to free the
/// slot, then sends it again.
class Uploads : public QObject {
    Q_OBJECT
public:
    Uploads(quint16 port, QList<Account> accounts, const QByteArray &jpeg, qint64 durationMs);
    void start();
    DriverStats stats() const { return m_stats; }

Q_SIGNALS:
    void finished();

private:
    void send(int member);
    void post(const Account &a, const QByteArray &path, const QByteArray &body,
        const std::function<void(int status)> &then);

    quint16 m_port;
    QList<Account> m_accounts;
    QByteArray m_form; // the image field, encoded once
    qint64 m_durationMs;
    QNetworkAccessManager *m_network = nullptr;
    QElapsedTimer m_clock;
    DriverStats m_stats;
    int m_running = 0;
    bool m_done = false;
};

/// A 4096×4096 photo-like JPEG under the server's 2 MiB limit.
QByteArray largeJpeg();
