#pragma once

#include "results.h"
#include "transport.h"

#include <QLatin1StringView>
#include <QObject>

class Alert;
class Screen;

/// Mail (and a live message or answer) sent without waiting for the answer is still never lost
/// silently: when the send fails, the member is told and may get the text back in its compose
/// screen, where sending it unchanged again reuses the first send's idempotency key, so the
/// server stores it once.
class MailPost : public QObject {
    Q_OBJECT
public:
    /// Fields that a compose screen reopened for a failed mail finds in its data.
    static constexpr QLatin1StringView brouillon { "brouillon" };
    static constexpr QLatin1StringView cle { "cle" };

    /// Where the text goes back when the send fails.
    struct Draft {
        QString kind; ///< the compose screen
        Record data; ///< its data: the recipient
        QString pseudo; ///< named in the pop-up
        QString text;
    };

    static MailPost &instance();
    /// Sends mail (its idempotency key set) fire-and-forget; a failure offers draft again and
    /// takes away the confirmation shown for it, when that is still open.
    static void send(const Request &mail, const Draft &draft, Alert *confirmation = nullptr);
    /// Asks whether the member wants draft back to send it again; "oui" reopens its compose
    /// screen, unless shown, the screen that sent it, is still the one shown with the text.
    static void offer(
        const Draft &draft, const QByteArray &idempotencyKey, const Screen *shown = nullptr);
    /// The data that reopens the compose screen with its text and key.
    static Record reopened(const Draft &draft, const QByteArray &idempotencyKey);

    /// The key of a compose screen's mail: kept while the text stays the one it was drawn
    /// for, starting from the draft's when the screen was reopened for a failed mail.
    class Key {
    public:
        explicit Key(const Record &data);
        QByteArray forText(const QString &text);

    private:
        QString m_text;
        QByteArray m_key;
    };

private:
    using QObject::QObject;
};
