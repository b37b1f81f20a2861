#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

/// The event by which a list row hands its data to the screen that holds the list.
class CustomEvent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by Events.dispatch")
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(bool bubbles READ bubbles CONSTANT)
    Q_PROPERTY(bool cancelable READ cancelable CONSTANT)
    Q_PROPERTY(QVariantMap data READ data CONSTANT)

public:
    static const QString CLICK_CONTACT;
    static const QString CLICK_PROFIL;
    static const QString CLICK_LIREMESMESSDIRECT;
    static const QString CLICK_IGNOREMESSDIRECT;
    static const QString CLICK_SUPPRIMERMESS;
    static const QString CLICK_REFUSDUO;
    static const QString CLICK_ACCEPTDUO;
    static const QString CLICK_EFFACEDUO;
    /// A row's author was blocked: the list is reloaded without him.
    static const QString CLICK_BLOQUER;

    explicit CustomEvent(const QString &type, bool bubbles = false, bool cancelable = false,
        QObject *parent = nullptr);

    QString type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }
    QVariantMap data() const { return m_data; }
    void setData(const QVariantMap &data) { m_data = data; }

private:
    QString m_type;
    bool m_bubbles;
    bool m_cancelable;
    QVariantMap m_data; // a fresh empty object until the dispatcher sets the row's data
};
