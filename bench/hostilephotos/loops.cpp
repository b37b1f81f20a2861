#include "loops.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

void Tally::add(int status, double ms)
{
    ++statuses[status];
    latenciesMs.append(ms);
}

double Tally::percentile(double p) const
{
    if (latenciesMs.isEmpty())
        return 0;
    QList<double> sorted = latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    return sorted.at(std::min(sorted.size() - 1, qsizetype(std::ceil(p * sorted.size())) - 1));
}

RequestLoop::RequestLoop(quint16 port, QByteArray token, Tally &tally, qint64 deadlineMs)
    : m_port(port)
    , m_token(std::move(token))
    , m_tally(tally)
{
    m_clock.start();
    QTimer::singleShot(deadlineMs, this, &RequestLoop::stop);
}

void RequestLoop::stop()
{
    m_stopped = true;
    if (m_inFlight) {
        if (m_inFlight->url().path().endsWith(QString::fromLatin1(m_path)))
            ++m_tally.statuses[0];
        m_inFlight->abort();
    } else {
        Q_EMIT done();
    }
}

QNetworkRequest RequestLoop::request(const QByteArray &path) const
{
    QNetworkRequest r(QUrl(u"http://127.0.0.1:%1/api/"_s.arg(m_port) + QString::fromLatin1(path)));
    r.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    r.setRawHeader("Authorization", "Bearer " + m_token);
    return r;
}

void RequestLoop::start(QByteArray path, QByteArray body, QByteArray then, int pauseMs)
{
    m_path = std::move(path);
    m_body = std::move(body);
    m_then = std::move(then);
    m_pauseMs = pauseMs;
    send();
}

void RequestLoop::send()
{
    if (m_stopped)
        return;
    QElapsedTimer took;
    took.start();
    QNetworkReply *reply = m_network.post(request(m_path), m_body);
    m_inFlight = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, took] {
        m_inFlight = nullptr;
        reply->deleteLater();
        if (m_stopped)
            return Q_EMIT done();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_tally.add(status, double(took.nsecsElapsed()) / 1e6);
        Q_EMIT answered();
        if (m_stopped) // stopped on the answer: stop() has said done
            return;
        if (status == 200 && !m_then.isEmpty()) {
            QNetworkReply *after = m_network.post(request(m_then), QByteArray());
            m_inFlight = after;
            connect(after, &QNetworkReply::finished, this, [this, after] {
                m_inFlight = nullptr;
                after->deleteLater();
                if (m_stopped)
                    return Q_EMIT done();
                QTimer::singleShot(m_pauseMs, this, &RequestLoop::send);
            });
            return;
        }
        QTimer::singleShot(m_pauseMs, this, &RequestLoop::send);
    });
}

std::pair<int, double> oneRequest(quint16 port, const QByteArray &token, const QByteArray &path,
    const QByteArray &body, int timeoutMs)
{
    Tally tally;
    RequestLoop once(port, token, tally, timeoutMs);
    QEventLoop loop;
    QObject::connect(&once, &RequestLoop::answered, &loop, [&] { once.stop(); });
    QObject::connect(&once, &RequestLoop::done, &loop, &QEventLoop::quit);
    once.start(path, body);
    loop.exec();
    if (tally.latenciesMs.isEmpty())
        return { 0, double(timeoutMs) };
    return { tally.statuses.firstKey(), tally.latenciesMs.first() };
}

std::pair<QByteArray, QByteArray> registerMember(quint16 port, const QByteArray &pseudo)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/api/insertioninscrits"_s.arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    QNetworkReply *reply = network.post(request,
        "pseudo=" + pseudo + "&passe=bench1&genre=1&cherche=2&annee=1990&codepostal=35000"
            + "&ville=Rennes");
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return { answer.value(u"indice"_s).toString().toLatin1(),
        answer.value(u"token"_s).toString().toLatin1() };
}

QByteArray uploadForm(const QByteArray &number, const QByteArray &jpeg)
{
    const QByteArray padded = "000" + number;
    return "image=" + jpeg.toBase64().toPercentEncoding() + "&chiffre1=" + padded.right(2)
        + "&chiffre2=" + padded.right(4).left(2) + "&indice=" + number;
}
