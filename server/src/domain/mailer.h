#pragma once

#include <QByteArray>
#include <QString>

struct ServerConfig;

/// The service's mail, in French, plain text. With --smtp-url it goes to that relay over SMTP
/// (libcurl; TLS when the relay offers it, required for smtps://); without, each mail is
/// written as an .eml file in <data>/outbox, readable by its owner only. Sending runs on a
/// small pool of its own, never on a serving thread; a failure is logged, not retried.
namespace Mailer {

struct Mail {
    QString to;
    QString subject;
    QString body;
};

void send(const ServerConfig &config, const Mail &mail);
/// The message as sent: headers and body, lines ending in CRLF.
QByteArray message(const ServerConfig &config, const Mail &mail);

} // namespace Mailer
