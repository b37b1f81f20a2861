/*
 * Supplies benchmark members by reading saved ones from a text file and registering over HTTP only
 * as many as are still needed. Registration runs up to 16 requests at once inside a local event
 * loop, each reply making room for the next, and returns when all have been answered. New members
 * are then appended to the file, one per line, in the form the reader expects.
 */
#include "accounts.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace Accounts {

QList<Account> known(const QString &file)
{
    QList<Account> accounts;
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly))
        return accounts;
    // Only lines of exactly three space-separated fields count, which also drops the empty piece
    // after the final newline.
    for (const QByteArray &line : in.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3)
            accounts.append({ parts[0], parts[1], parts[2] });
    }
    return accounts;
}

namespace {

/// Registers `count` members, a few at a time.
QList<Account> registerMembers(
    quint16 port, int count, char prefix, const std::optional<QSslConfiguration> &tls)
{
    QNetworkAccessManager network;
    QList<Account> accounts;
    // Clock digits keep pseudonyms of separate runs apart, and the "x" keeps these digits from
    // blending with the member's index.
    const QByteArray run = QByteArray::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    int next = 0, pending = 0, failed = 0;
    QString firstFailure;
    QEventLoop loop;
    // Captures the locals by reference, which holds because loop.exec keeps this function alive
    // until the last reply has been handled.
    std::function<void()> more = [&] {
        while (pending < 16 && next < count) {
            const QByteArray pseudo = prefix + run + "x" + QByteArray::number(next++);
            const QByteArray body = "pseudo=" + pseudo + "&passe=" + Password
                + "&genre=1&cherche=2&annee=1990&codepostal=35000&ville=Rennes";
            QNetworkRequest request(
                QUrl(u"%1://127.0.0.1:%2/api/insertioninscrits"_s.arg(tls ? "https"_L1 : "http"_L1)
                         .arg(port)));
            if (tls)
                request.setSslConfiguration(*tls);
            request.setHeader(
                QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
            QNetworkReply *reply = network.post(request, body);
            ++pending;
            // `reply` and `pseudo` are copied because they belong to one pass of the loop and are
            // gone when the answer arrives. Accounts are therefore listed in order of reply, not
            // of index.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, pseudo] {
                const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
                const QByteArray token = answer.value(u"token"_s).toString().toLatin1();
                // Success is judged by the token alone, whatever the HTTP status. A failure is
                // counted but not retried, and the remaining registrations go on.
                if (!token.isEmpty())
                    accounts.append(
                        { pseudo, answer.value(u"indice"_s).toString().toLatin1(), token });
                else if (failed++ == 0)
                    firstFailure
                        = u"status %1, %2"_s
                              .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)
                                       .toInt())
                              .arg(reply->errorString());
                reply->deleteLater();
                --pending;
                // The loop may end only when nothing is left to send and no reply is outstanding.
                if (next < count)
                    more();
                else if (pending == 0)
                    loop.quit();
            });
        }
    };
    more();
    // With nothing to register no reply would ever quit the loop, so it must not be entered.
    if (count > 0)
        loop.exec();
    if (failed > 0)
        std::fprintf(stderr, "%d registrations failed, the first with %s\n", failed,
            qPrintable(firstFailure));
    return accounts;
}

} // namespace

QList<Account> ensure(quint16 port, int count, const QString &file, char prefix,
    const std::optional<QSslConfiguration> &tls)
{
    QList<Account> accounts = known(file);
    if (accounts.size() >= count)
        return accounts.mid(0, count);
    // With 40 members in the file and 100 wanted, 60 are registered.
    const QList<Account> fresh = registerMembers(port, count - int(accounts.size()), prefix, tls);
    QFile out(file);
    // Append mode keeps the earlier members; with an empty path nothing is saved.
    if (!file.isEmpty() && out.open(QIODevice::Append)) {
        for (const Account &a : fresh)
            out.write(a.pseudo + ' ' + a.indice + ' ' + a.token + '\n');
    }
    return accounts + fresh;
}

} // namespace Accounts
