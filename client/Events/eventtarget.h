#pragma once

#include "customevent.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>

/// Attached to an item that listens for row events: `EventTarget.onReceived: (event) => ...`.
class EventTarget : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("attached only")
    QML_ATTACHED(EventTarget)

public:
    using QObject::QObject;
    static EventTarget *qmlAttachedProperties(QObject *object) { return new EventTarget(object); }

    /// Delivers the event to the dispatcher's own listener and, when it bubbles, to every
    /// listener among the containers above it, innermost first.
    static void dispatch(QQuickItem *from, CustomEvent *event);

Q_SIGNALS:
    void received(CustomEvent *event);
};

/// The eight event types, and the way a row renderer sends one (always bubbling).
class Events : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString CLICK_CONTACT MEMBER m_contact CONSTANT)
    Q_PROPERTY(QString CLICK_PROFIL MEMBER m_profil CONSTANT)
    Q_PROPERTY(QString CLICK_LIREMESMESSDIRECT MEMBER m_lire CONSTANT)
    Q_PROPERTY(QString CLICK_IGNOREMESSDIRECT MEMBER m_ignore CONSTANT)
    Q_PROPERTY(QString CLICK_SUPPRIMERMESS MEMBER m_supprime CONSTANT)
    Q_PROPERTY(QString CLICK_REFUSDUO MEMBER m_refus CONSTANT)
    Q_PROPERTY(QString CLICK_ACCEPTDUO MEMBER m_accept CONSTANT)
    Q_PROPERTY(QString CLICK_EFFACEDUO MEMBER m_efface CONSTANT)

public:
    using QObject::QObject;
    Q_INVOKABLE void dispatch(QQuickItem *from, const QString &type, const QVariantMap &data = {});

private:
    QString m_contact = CustomEvent::CLICK_CONTACT;
    QString m_profil = CustomEvent::CLICK_PROFIL;
    QString m_lire = CustomEvent::CLICK_LIREMESMESSDIRECT;
    QString m_ignore = CustomEvent::CLICK_IGNOREMESSDIRECT;
    QString m_supprime = CustomEvent::CLICK_SUPPRIMERMESS;
    QString m_refus = CustomEvent::CLICK_REFUSDUO;
    QString m_accept = CustomEvent::CLICK_ACCEPTDUO;
    QString m_efface = CustomEvent::CLICK_EFFACEDUO;
};
