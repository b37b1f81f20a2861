#include "rtmpsession.h"

#include <QThread>
#include <QUrl>

#include <librtmp/log.h>
#include <librtmp/rtmp.h>
#include <poll.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

static constexpr int handshakeTimeoutS = 10;
static constexpr int pollMs = 200;

RtmpSession::RtmpSession(const QString &address, QObject *parent)
    : QObject(parent)
    // librtmp takes only the first path segment as the application unless told the whole path.
    , m_setup((address + u" app="_s + QUrl(address).path().mid(1)).toUtf8())
    , m_thread(QThread::create([this] { run(); }))
{
    m_thread->start();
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
    const QString text = QString::fromUtf8(code.av_val, code.av_len);
    AMF_Reset(&message);
    return text;
}

void RtmpSession::run()
{
    RTMP_LogSetLevel(RTMP_LOGCRIT);
    std::unique_ptr<RTMP, void (*)(RTMP *)> rtmp(RTMP_Alloc(), RTMP_Free);
    RTMP_Init(rtmp.get());
    rtmp->Link.timeout = handshakeTimeoutS;
    bool succeeded = false;
    if (RTMP_SetupURL(rtmp.get(), m_setup.data()) && RTMP_Connect(rtmp.get(), nullptr)) {
        {
            QMutexLocker lock(&m_socketMutex);
            m_socket = RTMP_Socket(rtmp.get());
        }
        RTMPPacket packet {};
        while (!m_stopping) {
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
        QMutexLocker lock(&m_socketMutex);
        m_socket = -1;
    }
    if (!m_stopping)
        report(succeeded ? u"NetConnection.Connect.Closed"_s : u"NetConnection.Connect.Failed"_s);
    RTMP_Close(rtmp.get());
}

void RtmpSession::report(const QString &code)
{
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            if (!m_stopped)
                Q_EMIT status(code);
        },
        Qt::QueuedConnection);
}

void RtmpSession::stop()
{
    if (std::exchange(m_stopped, true))
        return;
    m_stopping = true;
    {
        // Wakes a read blocked in the middle of a packet.
        QMutexLocker lock(&m_socketMutex);
        if (m_socket >= 0)
            shutdown(m_socket, SHUT_RDWR);
    }
    m_thread->wait();
}
