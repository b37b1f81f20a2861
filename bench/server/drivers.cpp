/*
 * Generates HTTP load against a server on the loopback in two patterns, and draws a large picture
 * to upload. Sign-ins are open-loop: a timer posts at a fixed interval, however many replies are
 * pending. Uploads are closed-loop: an account starts its next request only when the reply to its
 * previous one has finished. Both stop at their duration without aborting anything, and finished()
 * comes once the outstanding replies are in, so stats() is complete from then on.
 */
#include "drivers.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QNetworkRequest formRequest(quint16 port, const QByteArray &path, const QByteArray &token = {})
{
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/api/%2"_s.arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    return request;
}

// A request that got no HTTP answer has no status attribute, which toInt() turns into 0, so it
// lands in failed. Only a 200 leaves a latency.
void count(DriverStats &stats, int status, qint64 latencyUs)
{
    if (status == 200)
        stats.latenciesUs.append(latencyUs);
    else if (status == 429 || status == 503)
        ++stats.refused;
    else
        ++stats.failed;
}

} // namespace

SignIns::SignIns(
    quint16 port, QList<Account> accounts, QByteArray password, double perSecond, qint64 durationMs)
    : m_port(port)
    , m_accounts(std::move(accounts))
    , m_password(std::move(password))
    , m_perSecond(perSecond)
    , m_durationMs(durationMs)
{
}

void SignIns::start()
{
    m_network = new QNetworkAccessManager(this);
    m_clock.start();
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &SignIns::signIn);
    // Truncated to whole milliseconds: 50 per second gives 20 ms, 30 per second gives 33 ms.
    timer->start(int(1000 / m_perSecond));
    QTimer::singleShot(m_durationMs, this, [this, timer] {
        timer->stop();
        m_done = true;
        settle();
    });
}

void SignIns::signIn()
{
    // Round robin: with 3 accounts the calls take 0, 1, 2, then 0 again.
    const Account &a = m_accounts[m_next++ % m_accounts.size()];
    const qint64 sentAt = m_clock.nsecsElapsed() / 1000;
    ++m_inFlight;
    QNetworkReply *reply = m_network->post(formRequest(m_port, "loginpseudo"),
        "pseudo=" + QUrl::toPercentEncoding(QString::fromLatin1(a.pseudo))
            + "&passe=" + m_password);
    connect(reply, &QNetworkReply::finished, this, [this, reply, sentAt] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool signedIn = reply->readAll().contains("\"token\"");
        // A 200 without "token" in its body is counted as status 0, hence as failed, not as a
        // quick success.
        count(m_stats, status == 200 && !signedIn ? 0 : status,
            m_clock.nsecsElapsed() / 1000 - sentAt);
        reply->deleteLater();
        --m_inFlight;
        settle();
    });
}

// Called at the deadline and after each reply, because either can come last.
void SignIns::settle()
{
    if (m_done && m_inFlight == 0)
        Q_EMIT finished();
}

Uploads::Uploads(quint16 port, QList<Account> accounts, const QByteArray &jpeg, qint64 durationMs)
    : m_port(port)
    , m_accounts(std::move(accounts))
    , m_form("image=" + QUrl::toPercentEncoding(QString::fromLatin1(jpeg.toBase64())))
    , m_durationMs(durationMs)
{
}

void Uploads::start()
{
    m_network = new QNetworkAccessManager(this);
    m_clock.start();
    QTimer::singleShot(m_durationMs, this, [this] {
        m_done = true;
        // Without accounts no send() would ever signal the end; otherwise the last account to see
        // m_done does.
        if (m_running == 0)
            Q_EMIT finished();
    });
    for (int i = 0; i < m_accounts.size(); ++i) {
        ++m_running;
        send(i);
    }
}

void Uploads::post(const Account &a, const QByteArray &path, const QByteArray &body,
    const std::function<void(int)> &then)
{
    QNetworkReply *reply = m_network->post(formRequest(m_port, path, a.token), body);
    connect(reply, &QNetworkReply::finished, this, [reply, then] {
        reply->deleteLater();
        then(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    });
}

void Uploads::send(int member)
{
    // Tested only between rounds, so an account that has just uploaded still sends its deletion
    // before it leaves.
    if (m_done) {
        if (--m_running == 0)
            Q_EMIT finished();
        return;
    }
    const Account &a = m_accounts[member];
    // The zeros guarantee four characters to cut: indice 7 gives 0007, so 07 and 00; 12345 gives
    // 00012345, so 45 and 23.
    const QByteArray padded = "000" + a.indice;
    const QByteArray fields = "&chiffre1=" + padded.right(2)
        + "&chiffre2=" + padded.right(4).left(2) + "&indice=" + a.indice;
    const qint64 sentAt = m_clock.nsecsElapsed() / 1000;
    post(a, "envoi", m_form + fields, [this, member, sentAt](int status) {
        count(m_stats, status, m_clock.nsecsElapsed() / 1000 - sentAt);
        // The deletion is left out of the figures, and the next upload follows whatever its
        // status.
        post(m_accounts[member], "supprimerphotoa", {}, [this, member](int) { send(member); });
    });
}

QByteArray largeJpeg()
{
    constexpr int Side = 4096;
    QImage picture(Side, Side, QImage::Format_RGB32);
    // The fixed seed makes the picture the same on each run.
    QRandomGenerator random(7);
    for (int y = 0; y < Side; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < Side; ++x) {
            const double u = double(x) / Side, v = double(y) / Side;
            // From -4 to 3, and the same for the three channels, so the noise changes brightness
            // rather than hue.
            const int grain = int(random.bounded(8u)) - 4;
            row[x] = qRgb(std::clamp(int(128 + 100 * std::sin(6 * u + 2 * v)) + grain, 0, 255),
                std::clamp(int(128 + 90 * std::cos(5 * v - 3 * u)) + grain, 0, 255),
                std::clamp(int(110 + 80 * std::sin(9 * u * v)) + grain, 0, 255));
        }
    }
    // Tries 85, 75 and so on down to 25, and keeps the first result that fits; an empty array
    // means that none did or that writing failed.
    for (int quality = 85; quality > 20; quality -= 10) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        if (writer.write(picture) && jpeg.size() < 2 * 1024 * 1024 - 4096)
            return jpeg;
    }
    return {};
}
