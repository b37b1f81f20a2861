#pragma once

#include "app/results.h"

#include <QObject>
#include <QQmlEngine>

/// The logic of a members list row: what it shows of the member element it is given, and the
/// contact caption, which follows the element whenever the row is given another one.
class iteminscrits : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(IteminscritsRow)
    Q_PROPERTY(QVariantMap row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(QString photo READ photo NOTIFY rowChanged)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY rowChanged)
    Q_PROPERTY(QString region READ region NOTIFY rowChanged)
    /// "Le contacter" for the genre codes 1 and 3, "La contacter" otherwise.
    Q_PROPERTY(QString contact READ contact NOTIFY rowChanged)

public:
    using QObject::QObject;

    QVariantMap row() const { return m_row; }
    void setRow(const QVariantMap &row);
    QString photo() const;
    QString pseudo() const;
    QString region() const;
    QString contact() const;

Q_SIGNALS:
    void rowChanged();

private:
    QVariantMap m_row;
};
