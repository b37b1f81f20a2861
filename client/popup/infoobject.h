#pragma once

#include <QObject>
#include <QSize>

class QScreen;

/// What the pop-up needs to know of the device.
class infoObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(double screenSize READ screenSize NOTIFY changed)
    Q_PROPERTY(double screenSize_cm READ screenSize_cm NOTIFY changed)
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString os READ os NOTIFY changed)

public:
    using QObject::QObject;

    /// From a screen resolution and its dots per inch; a non-empty surface (the pop-up is
    /// already on the drawing surface) replaces the resolution.
    void compute(QSize resolution, double dpi, QSize surface, const QString &manufacturer);
    /// The same from the real screen and the platform's manufacturer text.
    void computeFrom(const QScreen *screen, QSize surface);

    static QString osFrom(const QString &manufacturer);
    /// The platform's manufacturer text.
    static QString manufacturer();

    double screenSize() const { return m_screenSize; }
    double screenSize_cm() const { return m_screenSizeCm; }
    QString type() const { return m_type; }
    QString os() const { return m_os; }

Q_SIGNALS:
    void changed();

private:
    double m_screenSize = 0;
    double m_screenSizeCm = 0;
    QString m_type;
    QString m_os;
};
