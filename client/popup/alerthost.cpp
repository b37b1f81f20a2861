/*
 * Lists the open alerts as a model with one row each. add() appends an alert and ties its closed()
 * signal to drop(), which removes the row and schedules the alert's deletion. One host serves C++
 * and QML alike.
 */
#include "alerthost.h"

#include "alert.h"

AlertHost &AlertHost::instance()
{
    static auto *host = new AlertHost;
    return *host;
}

AlertHost *AlertHost::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void AlertHost::add(Alert *alert)
{
    // Keeps the QML engine from deleting an alert that the host still lists.
    QJSEngine::setObjectOwnership(alert, QJSEngine::CppOwnership);
    beginInsertRows({}, int(m_alerts.size()), int(m_alerts.size()));
    m_alerts.append(alert);
    endInsertRows();
    connect(alert, &Alert::closed, this, [this, alert] { drop(alert); });
}

void AlertHost::drop(Alert *alert)
{
    const int row = int(m_alerts.indexOf(alert));
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_alerts.removeAt(row);
    endRemoveRows();
    // drop() runs inside the alert's own closed() signal, so the alert must outlive this call.
    alert->deleteLater();
}

int AlertHost::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_alerts.size());
}

QVariant AlertHost::data(const QModelIndex &index, int role) const
{
    if (role != AlertRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return QVariant::fromValue(m_alerts.at(index.row()));
}

QHash<int, QByteArray> AlertHost::roleNames() const
{
    return { { AlertRole, "alert" } };
}
