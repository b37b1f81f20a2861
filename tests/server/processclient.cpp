/*
 * Sends form requests to a server process, one at a time or as a continuous load. The helpers
 * build on send(), which returns at once, and post(), which waits for the answer. Writers uses
 * send() alone: each finished request starts the next on the same network manager until `running`
 * is false. Its sets record what the server confirmed, in the same texts that textsOf() reads
 * back.
 */
#include "processclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ProcessClient {

// The caller owns the reply and must delete it, as Qt leaves that to whoever made the request.
QNetworkReply *send(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token, const QByteArray &key)
{
    // Names and values are percent-encoded, so an '&' or '=' inside a value cannot split a field.
    // Each pair ends with '&', the last one too.
    QByteArray body;
    for (const auto &[name, value] : fields)
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value) + '&';
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/api/%2"_s.arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    if (!key.isEmpty())
        request.setRawHeader("Idempotency-Key", key);
    return network.post(request, body);
}

HttpReply post(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token, const QByteArray &key)
{
    return ServerFixture::wait(send(network, port, path, fields, token, key));
}

// textsOf() signs in with this same password, so the two must change together.
Fields signUpForm(const QString &pseudo)
{
    return { { u"pseudo"_s, pseudo }, { u"passe"_s, u"secret1"_s }, { u"genre"_s, u"1"_s },
        { u"cherche"_s, u"2"_s }, { u"annee"_s, u"1990"_s }, { u"codepostal"_s, u"35000"_s },
        { u"ville"_s, u"Rennes"_s }, { u"indice"_s, u"0"_s }, { u"nomregion"_s, u"Bretagne"_s } };
}

QString signUp(QNetworkAccessManager &network, quint16 port, const QString &pseudo)
{
    return post(network, port, u"insertioninscrits"_s, signUpForm(pseudo))
        .object()
        .value(u"token"_s)
        .toString();
}

QByteArray call(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token)
{
    return ProcessClient::post(network, port, path, fields, token).body;
}

// The status is not looked at: a body that is not JSON, or has no token, gives an empty string.
QString token(
    QNetworkAccessManager &network, quint16 port, const QString &path, const Fields &fields)
{
    return QJsonDocument::fromJson(call(network, port, path, fields))
        .object()
        .value(u"token"_s)
        .toString();
}

// The texts of a member's live messages and of their mails, each as often as it is stored.
std::pair<QStringList, QStringList> textsOf(
    QNetworkAccessManager &network, quint16 port, const QString &pseudo)
{
    const QString bob = token(
        network, port, u"loginpseudo"_s, { { u"pseudo"_s, pseudo }, { u"passe"_s, u"secret1"_s } });
    // The body is wrapped in a reply only to use its XML reader; the 200 is filled in here, not
    // received.
    HttpReply live { 200, call(network, port, u"messages"_s, {}, bob), {} };
    QStringList mailTexts;
    const QJsonArray mails
        = QJsonDocument::fromJson(call(network, port, u"recupmessage"_s, {}, bob)).array();
    // The list gives only each mail's `indice` to work with, so every text costs one more request.
    for (const auto &mail : mails) {
        const Fields which { { u"indice"_s, mail.toObject().value(u"indice"_s).toString() } };
        mailTexts.append(QJsonDocument::fromJson(
            call(network, port, u"liremessagebal/infomessage"_s, which, bob))
                             .object()
                             .value(u"message"_s)
                             .toString());
    }
    return { live.xmlTexts(u"message"_s), mailTexts };
}

void Writers::write(QNetworkAccessManager *network)
{
    if (!running)
        return;
    // The number picks the kind of request and makes its text or pseudonym unique. With n = 31, 31
    // % 3 = 1 sends a mail, "texte 31", and 31 / 3 % 10 = 0 addresses it to Lecteur0.
    const int n = sent++;
    const QString text = u"texte %1"_s.arg(n);
    const QString pseudo = u"Ecrivain%1"_s.arg(n);
    // Spread over several readers: each reads back only its latest 200.
    const QString to = u"Lecteur%1"_s.arg(n / 3 % Readers);
    QNetworkReply *reply = n % 3 == 0 ? send(*network, port, u"areacontacter"_s,
                               { { u"pseudo"_s, to }, { u"message"_s, text } }, anna)
        : n % 3 == 1
        ? send(
            *network, port, u"envoimessage"_s, { { u"pseudo"_s, to }, { u"area"_s, text } }, anna)
        : send(*network, port, u"insertioninscrits"_s, ProcessClient::signUpForm(pseudo));
    ++inFlight;
    // `n`, the texts and `network` are copied, but the sets are reached through `this`, so the
    // Writers must outlive its pending replies.
    QObject::connect(reply, &QNetworkReply::finished, reply, [=, this] {
        const QByteArray body = reply->readAll();
        // Only a confirmed write is recorded. One whose answer was lost may still have been
        // stored, so the server can hold more than these sets.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            if (n % 3 == 0)
                live.insert(text);
            else if (n % 3 == 1)
                mail.insert(text);
            else if (!QJsonDocument::fromJson(body)["token"_L1].toString().isEmpty())
                members.insert(pseudo);
        }
        // Lowered before the next write, so once `running` is false it reaches 0 when the last
        // answer has been handled.
        --inFlight;
        reply->deleteLater();
        write(network);
    });
}
// Returns after sending the first `count` requests; the rest follow from the event loop. The
// managers are held by pointer, so their addresses stay valid while the vector grows.
void Writers::start(int count)
{
    for (int i = 0; i < count; ++i)
        write(networks.emplace_back(std::make_unique<QNetworkAccessManager>()).get());
}

} // namespace ProcessClient
