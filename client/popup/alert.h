#pragma once

#include "infoobject.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QWindow>

#include <optional>

/// The modal pop-up that carries every message and the update question. C++ keeps its state
/// and answers; AlertView.qml, hosted above every screen, shows it.
class Alert : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened with Alert::show")
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    /// The message as the body lays it out: lines break at its blanks where they can.
    Q_PROPERTY(QString shownMessage READ shownMessage NOTIFY changed)
    Q_PROPERTY(QString titre READ titre WRITE setTitre NOTIFY changed)
    Q_PROPERTY(bool ok_bool READ okBool WRITE setOkBool NOTIFY changed)
    Q_PROPERTY(bool noButton MEMBER m_noButton NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(QString captionOui READ captionOui CONSTANT)
    Q_PROPERTY(QString captionNon READ captionNon CONSTANT)
    Q_PROPERTY(QString captionOk READ captionOk CONSTANT)
    Q_PROPERTY(infoObject *info READ info CONSTANT)

public:
    static const QString OUI;
    static const QString CLOSE;

    /// Opens a pop-up over the whole interface. It outlives its owner's screen.
    static Alert *show(QObject *owner, const QString &message = {},
        const QString &title = QStringLiteral("Attention"), bool ok = true);

    QString message() const { return m_message; }
    QString shownMessage() const;
    void setMessage(const QString &message);
    QString titre() const { return m_titre; }
    void setTitre(const QString &titre);
    bool okBool() const { return m_ok; }
    void setOkBool(bool ok);
    int width() const { return m_width; }
    void setWidth(int width);
    QString captionOui() const { return OUI; }
    QString captionNon() const { return QStringLiteral("non"); }
    QString captionOk() const { return QStringLiteral("ok"); }
    infoObject *info() { return &m_info; }
    QObject *owner() const { return m_owner; }
    bool isOpen() const { return m_open; }

    Q_INVOKABLE void pressYes();
    Q_INVOKABLE void pressNo();
    Q_INVOKABLE void pressOk();
    /// The title window's own close.
    Q_INVOKABLE void titleWindowClosed();

    /// Describes the device from the window's screen and places the pop-up; the result tells
    /// the view where to show it and whether it slides in (startY) or appears (no startY).
    Q_INVOKABLE QVariantMap onOpen(QWindow *window, double popupWidth, double popupHeight);
    /// Centred position for the device kind; throws when the sizes are unusable.
    QPointF positionnement(QSizeF application, QSizeF surface, QSizeF popup) const;

    /// Tests describe a device instead of the real screen.
    void setDevice(QSize resolution, double dpi, const QString &manufacturer);

Q_SIGNALS:
    void changed();
    void oui();
    void close();
    /// Every event in the order dispatched, with whether it bubbles.
    void dispatched(const QString &type, bool bubbles);
    /// The pop-up has closed, told to its view before closed().
    void openChanged();
    /// The pop-up has closed; the host drops it.
    void closed();

private:
    explicit Alert(QObject *owner);
    void dispatch(const QString &type, bool bubbles);
    void closePopup();

    QString m_message;
    QString m_titre;
    bool m_ok = true;
    bool m_noButton = false;
    bool m_open = true;
    int m_width = 450;
    infoObject m_info;
    QPointer<QObject> m_owner;
    struct Device {
        QSize resolution;
        double dpi;
        QString manufacturer;
    };
    std::optional<Device> m_device;
};
