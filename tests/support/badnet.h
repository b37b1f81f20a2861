#pragma once

#include <QString>
#include <QUrl>

/// The bad-network bed that scripts/badnet.sh runs a test in: the test runs in the client's
/// namespace, the servers behind the link it shapes. Qt Core only, for client and media tests.
class BadNet {
public:
    /// Whether this process runs in a bed (started by `badnet.sh run`).
    static bool inBed();
    /// The reference service's address on the servers' side (HTTPS).
    static QUrl serviceUrl();
    /// The media server's address on the servers' side ("rtmps://10.77.0.1:PORT", the media
    /// host setting), empty unless the bed runs one (BADNET_MEDIA=1, velunor_badnet_media_test).
    static QString mediaUrl();

    /// Round trip delayMs +- jitterMs, lossPercent % of the packets dropped each way.
    static bool shape(int delayMs, int jitterMs, int lossPercent);
    /// Every packet of the link dropped, until restore().
    static bool cut();
    static bool restore();
    /// The client's address replaced by another, as a phone's handover does.
    static bool moveAddress();
    /// Runs a command in the servers' namespace and waits for it (a media server's restart).
    static bool serverExec(const QStringList &command);
    /// The last command's error output, for a test's failure message.
    static QString lastError();

private:
    static bool script(const QStringList &arguments);
};
