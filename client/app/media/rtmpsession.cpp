#include "rtmpsession.h"

#include "mediatuning.h"
#include "tlspipe.h"

#include <QMutex>
#include <QUrl>

#include <atomic>
#include <librtmp/log.h>
#include <librtmp/rtmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

using namespace Qt::StringLiterals;

static constexpr int handshakeTimeoutS = 10;
static constexpr int pollMs = 200;

/// What the connection's thread shares with its session. librtmp's connect cannot be cut
/// short, so the thread is never waited for: it ends on its own, and outlives the session
/// if need be, reporting to it only while it is there.
struct RtmpSession::Worker {
    void run();
    bool connectSecure(RTMP *rtmp);
    void report(const QString &code);

    QByteArray setup;
    bool secure = false;
    QByteArray caFile;
    std::atomic_bool stopping = false;
    QMutex mutex;
    RtmpSession *owner = nullptr; // guarded by mutex
    int socket = -1; // guarded by mutex
};

RtmpSession::RtmpSession(const QString &address, QObject *parent)
    : QObject(parent)
    , m_worker(std::make_shared<Worker>())
{
    // librtmp takes only the first path segment as the application unless told the whole path.
    m_worker->setup = (address + u" app="_s + QUrl(address).path().mid(1)).toUtf8();
    m_worker->secure = address.startsWith(u"rtmps://"_s);
    m_worker->caFile = MediaTuning::current().caFile;
    m_worker->owner = this;
    // Detached (not a QThread): a connect stuck on an unreachable host must hold up neither
    // the screen that leaves nor the application's exit.
    std::thread([worker = m_worker] { worker->run(); }).detach();
}

RtmpSession::~RtmpSession()
{
    stop();
}

static QString statusCode(RTMPPacket &packet)
{
    AMFObject message;
    if (AMF_Decode(&message, packet.m_body, int(packet.m_nBodySize), FALSE) < 0)
        return {};
    AVal method {}, code {};
    AMFProp_GetString(AMF_GetProp(&message, nullptr, 0), &method);
    const QByteArray name(method.av_val, method.av_len);
    if (name == "_result" || name == "_error" || name == "onStatus") {
        AMFObject info;
        AMFProp_GetObject(AMF_GetProp(&message, nullptr, 3), &info);
        AVal key { const_cast<char *>("code"), 4 };
        AMFProp_GetString(AMF_GetProp(&info, &key, -1), &code);
    }
    QString text = QString::fromUtf8(code.av_val, code.av_len);
    AMF_Reset(&message);
    return text;
}

/// rtmps:// through a TLS pipe of ours: librtmp then speaks plain RTMP over its clear end.
bool RtmpSession::Worker::connectSecure(RTMP *rtmp)
{
    const QByteArray host(rtmp->Link.hostname.av_val, rtmp->Link.hostname.av_len);
    const int clear = tlspipe::open(host, rtmp->Link.port, caFile, handshakeTimeoutS);
    if (clear < 0)
        return false;
    const timeval timeout { handshakeTimeoutS, 0 };
    setsockopt(clear, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    rtmp->m_sb.sb_socket = clear;
    rtmp->Link.protocol &= ~RTMP_FEATURE_SSL;
    return RTMP_Connect1(rtmp, nullptr);
}

void RtmpSession::Worker::run()
{
    RTMP_LogSetLevel(RTMP_LOGCRIT);
    std::unique_ptr<RTMP, void (*)(RTMP *)> rtmp(RTMP_Alloc(), RTMP_Free);
    RTMP_Init(rtmp.get());
    rtmp->Link.timeout = handshakeTimeoutS;
    bool succeeded = false;
    if (RTMP_SetupURL(rtmp.get(), setup.data())
        && (secure ? connectSecure(rtmp.get()) : RTMP_Connect(rtmp.get(), nullptr))) {
        {
            QMutexLocker lock(&mutex);
            socket = RTMP_Socket(rtmp.get());
        }
        // rtmps:// went through the pipe, whose own socket does it; this one is local then.
        if (!secure)
            tlspipe::failWhenSilent(RTMP_Socket(rtmp.get()));
        RTMPPacket packet {};
        while (!stopping) {
            // librtmp may already hold bytes of the next packet; only an empty buffer waits.
            pollfd fd { RTMP_Socket(rtmp.get()), POLLIN, 0 };
            if (rtmp->m_sb.sb_size <= 0 && poll(&fd, 1, pollMs) == 0)
                continue;
            if (!RTMP_ReadPacket(rtmp.get(), &packet))
                break;
            if (!RTMPPacket_IsReady(&packet))
                continue;
            // Invokes are read here: librtmp's own handling would go on to open a stream.
            if (packet.m_packetType == RTMP_PACKET_TYPE_INVOKE) {
                const QString code = statusCode(packet);
                succeeded |= code == u"NetConnection.Connect.Success"_s;
                if (!code.isEmpty())
                    report(code);
            } else {
                RTMP_ClientPacket(rtmp.get(), &packet);
            }
            RTMPPacket_Free(&packet);
        }
        RTMPPacket_Free(&packet);
        QMutexLocker lock(&mutex);
        socket = -1;
    }
    report(succeeded ? u"NetConnection.Connect.Closed"_s : u"NetConnection.Connect.Failed"_s);
    RTMP_Close(rtmp.get());
}

void RtmpSession::Worker::report(const QString &code)
{
    // Under the lock the owner cannot go away between the check and the post.
    QMutexLocker lock(&mutex);
    if (!owner)
        return;
    QMetaObject::invokeMethod(
        owner,
        [session = owner, code] {
            if (!session->m_stopped)
                Q_EMIT session->status(code);
        },
        Qt::QueuedConnection);
}

void RtmpSession::stop()
{
    if (std::exchange(m_stopped, true))
        return;
    m_worker->stopping = true;
    QMutexLocker lock(&m_worker->mutex);
    m_worker->owner = nullptr;
    // Wakes a read blocked in the middle of a packet.
    if (m_worker->socket >= 0)
        shutdown(m_worker->socket, SHUT_RDWR);
}
