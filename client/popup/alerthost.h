#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

class Alert;

/// The open pop-ups, the latest last; Main.qml shows one view per row, later ones above.
class AlertHost : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Roles { AlertRole = Qt::UserRole + 1 };

    static AlertHost &instance();
    static AlertHost *create(QQmlEngine *, QJSEngine *);

    void add(Alert *alert);
    QList<Alert *> alerts() const { return m_alerts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    AlertHost() = default;
    void drop(Alert *alert);
    QList<Alert *> m_alerts;
};
