#pragma once

#include "app/ops/live.h"
#include "app/results.h"
#include "app/transport.h"

#include <QObject>
#include <QQmlEngine>

#include <optional>

/// The logic of a row of the live message list: the row's kind decides its texts, and a button
/// acts by its current label (its operation first, then the event the row hands up).
class listemessage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ListemessageRow)
    Q_PROPERTY(QVariantMap row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(QString photo READ photo NOTIFY rowChanged)
    Q_PROPERTY(QString infomessages READ infomessages NOTIFY rowChanged)
    Q_PROPERTY(QString refuserouignorer READ refuserouignorer NOTIFY rowChanged)
    Q_PROPERTY(QString lireouaccepter READ lireouaccepter NOTIFY rowChanged)
    Q_PROPERTY(QString auteur READ auteur NOTIFY rowChanged)
    /// The report's reasons, in French.
    Q_PROPERTY(QStringList motifs READ motifs CONSTANT)

public:
    using Kind = ops::LiveMessageKind;

    struct Texts {
        QString info;
        QString secondary; ///< refuserouignorer
        QString primary; ///< lireouaccepter
    };
    /// What a button press does: the operation sent (none for "Lire"), the event, its data.
    struct Action {
        Request (*request)(const QString &id); ///< none for "Lire"
        QLatin1StringView identifiedBy; ///< the row field that names the message or request
        QString eventType;
        bool rowAsData;
    };

    using QObject::QObject;

    static Texts textsOf(Kind kind, const QString &auteur, const QString &message);
    static std::optional<Action> actionFor(bool primary, const QString &label);

    QVariantMap row() const { return m_row; }
    void setRow(const QVariantMap &row);
    Kind kind() const { return m_kind; }
    QString photo() const;
    QString infomessages() const { return m_texts.info; }
    QString refuserouignorer() const { return m_texts.secondary; }
    QString lireouaccepter() const { return m_texts.primary; }
    QString auteur() const;
    QStringList motifs() const;

    /// A button was pressed: sends its operation and gives the event to dispatch, as
    /// { type, data }; an unknown label gives an empty map.
    Q_INVOKABLE QVariantMap press(bool primary);
    /// "Bloquer" for the row's author: asks for confirmation; once blocked, handUp() gives the
    /// event that reloads the list (the author's rows leave it).
    Q_INVOKABLE void bloquer();
    /// "Signaler" the row's author: the reason's index among the motifs and an optional text.
    Q_INVOKABLE void signaler(int motif, const QString &texte);

Q_SIGNALS:
    void rowChanged();
    /// An event to dispatch from the row, as { type, data }.
    void handUp(const QVariantMap &event);

private:
    QVariantMap m_row;
    Kind m_kind = Kind::TextMessage;
    Texts m_texts;
};
