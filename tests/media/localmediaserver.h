#pragma once

#include <QProcess>
#include <QString>

/// The repository's media server (scripts/services/media.sh) on a free port of 127.0.0.1,
/// its files under the build folder; stopped by its pid when this goes.
class LocalMediaServer {
public:
    ~LocalMediaServer() { stop(); }

    /// Starts the server and waits until it accepts connections; false if it does not.
    bool start();
    void stop();

    /// The media host setting that reaches it: "127.0.0.1:<port>".
    QString host() const;
    static quint16 freePort();

private:
    QString prefix() const;

    QProcess m_process;
    quint16 m_port = 0;
};
