/*
 * Sends mail without making the sender wait, and turns a failure into an offer to get the text
 * back. The draft and its idempotency key travel together: send() hands both to offer(), whose
 * "oui" packs them through reopened() into the compose screen's data, from which Key takes them up
 * again.
 */
#include "mailpost.h"

#include "ops/mail.h"
#include "pendingwrites.h"
#include "popup/alert.h"
#include "safetyactions.h"
#include "screenstack.h"

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMail, "velunor.mail")

MailPost &MailPost::instance()
{
    static MailPost post;
    return post;
}

void MailPost::send(const Request &mail, const Draft &draft, Alert *confirmation)
{
    Q_ASSERT(!mail.idempotencyKey.isEmpty());
    Reply *reply = PendingWrites::instance().send(mail, safety::tellingIfBlockedByMe());
    // The answer may come after the caller has returned, so the draft and key are captured by
    // value, and the confirmation through a QPointer that turns null if the pop-up is destroyed
    // first.
    connect(reply, &Reply::failed, &instance(),
        [draft, key = mail.idempotencyKey, name = mail.operation.name,
            confirmation = QPointer<Alert>(confirmation)](const Failure &failure) {
            qCDebug(lcMail) << name << "failed:" << failure.kind << failure.httpStatus;
            // The question must not stand under a confirmation that it contradicts.
            if (confirmation)
                confirmation->titleWindowClosed();
            offer(draft, key);
        });
}

Record MailPost::reopened(const Draft &draft, const QByteArray &idempotencyKey)
{
    Record data = draft.data;
    data.insert(brouillon, draft.text);
    data.insert(cle, QString::fromLatin1(idempotencyKey));
    return data;
}

MailPost::Key::Key(const Record &data)
    : m_text(data.value(brouillon).toString())
    , m_key(data.value(cle).toString().toLatin1())
{
}

QByteArray MailPost::Key::forText(const QString &text)
{
    // Only the last text is remembered: "Bonjour" asked twice gives one key, "Bonsoir" then draws
    // a new one, and going back to "Bonjour" draws a third. Without a reopened draft the key
    // starts empty, so the first call draws one even for an empty text.
    if (m_key.isEmpty() || text != m_text) {
        m_text = text;
        m_key = ops::newMailKey();
    }
    return m_key;
}

void MailPost::offer(const Draft &draft, const QByteArray &idempotencyKey, const Screen *shown)
{
    // This pop-up comes above whatever is shown now.
    Alert *popup = Alert::show(&instance(),
        u"Votre message à %1 n'a pas pu être envoyé. Voulez-vous le retrouver pour l'envoyer "
        "de nouveau\u00a0?"_s.arg(draft.pseudo),
        u"Attention"_s, false);
    popup->setWidth(200);
    connect(popup, &Alert::oui, &instance(),
        [popup, draft, idempotencyKey, shown = QPointer<const Screen>(shown)] {
            popup->titleWindowClosed(); // the answer is taken: the question goes
            // With no shown screen, as when send() makes the offer, the compose screen is opened.
            if (shown && shown->isLive() && shown.data() == ScreenStack::instance().current())
                return; // its area still holds the text, and its key goes with it unchanged
            ScreenStack::instance().open(draft.kind, reopened(draft, idempotencyKey));
        });
}
