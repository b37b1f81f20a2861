// The mailbox: the list, reading, deleting and the three ways of writing a mail.
#include "common.h"
#include "core/clock.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "domain/blocks.h"
#include "domain/members.h"
#include "domain/pollcache.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_community.h"

using namespace Qt::StringLiterals;

namespace {

// Serves the mailbox: it lists a member's mails, opens or deletes one, and stores new ones.
// Reading and deleting bind the asker along with the mail's number, so a number from another
// mailbox is answered as not found. The three writing operations differ only in the parameter that
// holds their text and meet in sendMail, which settles the recipient, the text and the blocks
// before storing. Deleting and storing a mail also tell the poll cache whose mailbox changed.
QHttpServerResponse recupmessage(Call &call)
{
    Services &s = call.services;
    struct Row {
        qint64 id, sender;
        bool read;
        qint64 at;
    };
    // Rows are copied and the statement finished before the senders are looked up, so no cursor is
    // open during those calls.
    QList<Row> mails;
    QSqlQuery &rows = s.db.run(Sql::mailbox, { call.member });
    const Columns columns(rows);
    const int id = columns[u"id"_s], sender = columns[u"sender_id"_s], read = columns[u"is_read"_s],
              at = columns[u"created_at"_s];
    while (rows.next()) {
        mails.append({ rows.value(id).toLongLong(), rows.value(sender).toLongLong(),
            rows.value(read).toInt() != 0, rows.value(at).toLongLong() });
    }
    rows.finish();
    QJsonArray list;
    for (const Row &mail : mails) {
        // A mail whose sender has no summary is left out of the list, though it stays stored.
        const auto sender = s.members.summary(mail.sender);
        if (!sender)
            continue;
        // Gives the server's local time, which is what the date and hour in lecture show.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(mail.at);
        const QString lecture = u"Reçu le %1 à %2, %3"_s.arg(when.toString(u"dd/MM/yyyy"_s),
            when.toString(u"HH:mm"_s), mail.read ? u"lu"_s : u"non lu"_s);
        // Members' e-mail addresses are never shown to other members.
        list.append(QJsonObject { { u"image"_s, s.members.listPhotoUrl(*sender) },
            { u"auteur"_s, sender->pseudo }, { u"lecture"_s, lecture },
            { u"numero"_s, QString::number(mail.sender) },
            { u"indice"_s, QString::number(mail.id) }, { u"mailenvoyeur"_s, QString() },
            { u"genreenvoyeur"_s, sender->genre } });
    }
    return Reply::json(list);
}

QHttpServerResponse supprimermessage(Call &call)
{
    const auto id = call.params.number(u"indice"_s);
    if (!id)
        return Reply::badRequest();
    // Only a mail of the asker's own mailbox goes.
    const bool deleted
        = call.services.db.run(Sql::deleteMail, { *id, call.member }).numRowsAffected() > 0;
    // The cache is told only when a row really went, so a wrong or repeated number changes
    // nothing.
    if (deleted)
        call.services.polls.changed(call.services.db, call.member);
    return deleted ? Reply::ok() : Reply::notFound();
}

QHttpServerResponse infomessage(Call &call)
{
    const auto id = call.params.number(u"indice"_s);
    if (!id)
        return Reply::badRequest();
    Services &s = call.services;
    // Binding the asker here is what guards the whole handler, because marking the mail read below
    // goes by its id alone.
    QSqlQuery &row = s.db.run(Sql::mailOfRecipient, { *id, call.member });
    if (!row.next())
        return Reply::notFound();
    const Columns columns(row);
    const qint64 sender = row.value(columns[u"sender_id"_s]).toLongLong();
    // Sender and body are taken out before finish, after which the row can no longer be read.
    const QString body = row.value(columns[u"body"_s]).toString();
    row.finish();
    s.db.run(Sql::markMailRead, { *id });
    const auto author = s.members.summary(sender);
    // A sender without a summary does not hide the mail: the body is still returned, with the
    // placeholder picture.
    return Reply::json(QJsonObject { { u"message"_s, body },
        { u"photoa"_s, author ? s.members.listPhotoUrl(*author) : s.members.placeholderUrl() } });
}

/// Stores a mail to the member named by `pseudo` (or numbered `indice`), text from `textKey`.
QHttpServerResponse sendMail(Call &call, const QString &textKey)
{
    // The name comes first, and the number counts only when no name was given. A name that matches
    // nobody is answered as not found even if a valid indice came with it, so a mistyped name
    // cannot send the mail to someone else.
    auto recipient = Ops::memberNamed(call, u"pseudo"_s);
    if (!recipient && call.params.text(u"pseudo"_s).isEmpty())
        recipient = call.params.number(u"indice"_s);
    // A number from the request has not been matched to an account yet, so existence is checked
    // for both ways of naming the recipient.
    if (!recipient || !call.services.members.exists(*recipient))
        return Reply::notFound();
    const auto text = Ops::nonEmpty(call, textKey);
    // Rejects an empty text and a mail to oneself before any block is looked at.
    if (!text || *recipient == call.member)
        return Reply::badRequest();
    if (auto refused = Ops::refusedAcrossOwnBlock(call, *recipient))
        return std::move(*refused);
    // Across the other's block the mail is dropped and answered as sent.
    if (Ops::apart(call, *recipient))
        return Reply::ok();
    call.services.db.run(Sql::insertMail,
        { call.member, *recipient, Ops::brText(*text), call.services.clock.epochSeconds() });
    // Only the recipient is announced, since the sender's own mailbox gains nothing.
    call.services.polls.changed(call.services.db, *recipient);
    return Reply::ok();
}

QHttpServerResponse repondrebals(Call &call)
{
    return sendMail(call, u"repmessage"_s);
}

QHttpServerResponse lecontacterbal(Call &call)
{
    return sendMail(call, u"textarea"_s);
}

QHttpServerResponse envoimessage(Call &call)
{
    return sendMail(call, u"area"_s);
}

} // namespace

// Deleting and the three ways of writing are wrapped in remembered; the list and the opening of a
// mail are not.
void addMailOperations(Operations &ops)
{
    ops.push_back(memberOp(u"recupmessage"_s, recupmessage));
    ops.push_back(remembered(memberOp(u"supprimermessage"_s, supprimermessage)));
    ops.push_back(memberOp(u"liremessagebal/infomessage"_s, infomessage));
    ops.push_back(remembered(memberOp(u"repondrebals"_s, repondrebals)));
    ops.push_back(remembered(memberOp(u"lecontacterbal"_s, lecontacterbal)));
    ops.push_back(remembered(memberOp(u"envoimessage"_s, envoimessage)));
}
