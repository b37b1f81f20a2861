#pragma once

#include "serverfixture.h"

#include <QNetworkAccessManager>
#include <QSet>

#include <memory>
#include <utility>
#include <vector>

class QNetworkReply;

/// Requests to a server process on a loopback port, as the client sends them.
namespace ProcessClient {

/// A form POST to /api/`path`, sent without waiting.
QNetworkReply *send(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token = {}, const QByteArray &key = {});
HttpReply post(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token = {}, const QByteArray &key = {});
/// The registration form of `pseudo` (password "secret1").
Fields signUpForm(const QString &pseudo);
/// The new member's token, empty when refused.
QString signUp(QNetworkAccessManager &network, quint16 port, const QString &pseudo);
/// The answer's body.
QByteArray call(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token = {});
/// The token the answer gives, empty when none.
QString token(
    QNetworkAccessManager &network, quint16 port, const QString &path, const Fields &fields);
/// The texts of a member's live messages and of their mails, each as often as it is stored.
std::pair<QStringList, QStringList> textsOf(
    QNetworkAccessManager &network, quint16 port, const QString &pseudo);

// Writers that go on until told to stop, each on a connection of its own.
struct Writers {
    static constexpr int Readers = 10;
    quint16 port;
    QString anna;
    QSet<QString> live, mail, members;
    int sent = 0, inFlight = 0;
    bool running = true;
    std::vector<std::unique_ptr<QNetworkAccessManager>> networks;

    void write(QNetworkAccessManager *network);
    void start(int count);
};

} // namespace ProcessClient
