#include "processclient.h"

#include <QNetworkReply>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ProcessClient {

QNetworkReply *send(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token, const QByteArray &key)
{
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

} // namespace ProcessClient
