#pragma once

#include <QProcess>
#include <QString>

#include <functional>

/// The repository's media server (scripts/services/media.sh) on a free port of 127.0.0.1,
/// its files under the build folder; stopped by its pid when this goes.
class LocalMediaServer {
public:
    ~LocalMediaServer() { stop(); }

    /// Starts the server and waits until it accepts connections; false if it does not.
    /// `service`: host:port of the reference server that it asks who may publish and play.
    bool start(const QString &service);
    /// Starts an edge of the media server at `origin` (host:port) that pulls with the relay key
    /// in `keyFile`.
    bool startEdge(const QString &service, const QString &origin, const QString &keyFile);
    void stop();
    /// The next start() adds an rtmps:// listener with this certificate and key.
    void setTls(const QString &certFile, const QString &keyFile);
    /// Starts it again after stop(), as it was and on the same port.
    bool resume();

    /// The media host setting that reaches it: "127.0.0.1:<port>".
    QString host() const;
    /// The media host setting of its rtmps:// listener, when setTls() was called.
    QString tlsHost() const;
    /// What it logged so far.
    QByteArray log() const;
    static quint16 freePort();

private:
    QString prefix() const;
    bool onFreePorts(const std::function<QStringList()> &arguments);
    bool run(const QStringList &arguments);
    bool ready() const;

    QProcess m_process;
    QStringList m_arguments;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QString m_certFile, m_keyFile;
    bool m_edge = false;
};
