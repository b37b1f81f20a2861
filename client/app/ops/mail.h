#pragma once

#include "app/results.h"
#include "call.h"

#include <QList>
#include <QString>

/// The mailbox, reading mail and the three ways of writing one.
namespace ops {

struct Mailbox {
    bool json = false; ///< the answer was JSON text; when not, the list stays empty
    /// Mail rows as received: image, auteur, lecture, numero, indice, mailenvoyeur,
    /// genreenvoyeur. Empty for an empty array and for JSON that is not an array.
    QList<Record> rows;
};
Call<Mailbox> recupmessage();
Request supprimermessage(const QString &indice, const QString &pseudo);

struct Mail {
    QString message; ///< as stored, line breaks written as tags; empty when absent
    QString photoa;
};
Call<Mail> infomessage(const QString &indice);

struct MailSent {
    bool json = false; ///< the answer was JSON text, whatever it holds
};
/// Every mail carries its own idempotency key, kept by the sender for its retries.
Call<MailSent> repondrebals(const QString &pseudo, const QString &indice, const QString &repmessage,
    const QByteArray &idempotencyKey);
Request lecontacterbal(const QString &pseudo, const QString &indice, const QString &textarea,
    const QByteArray &idempotencyKey);
Request envoimessage(const QString &pseudo, const QString &area, const QByteArray &idempotencyKey);

/// A fresh idempotency key for a mail about to be sent for the first time.
QByteArray newMailKey();

} // namespace ops
