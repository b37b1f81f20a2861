#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

/// Keeps what a list offers to those it shows. In a list view only the rows in its viewport stay
/// visible: rows scrolled out and rows parked for reuse are hidden, so a screen reader neither
/// reads nor presses them and no click or focus reaches them; Tab and Backtab walk the rows in
/// their order, scrolling the next one into view before it takes the focus, and leave the list
/// past its ends. In a list laid out in a plain Flickable, whose rows all stay, the control that
/// Tab or Backtab gives the focus to is scrolled into view.
class ShownRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// A ListView or GridView, or a Flickable.
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged)

public:
    using QObject::QObject;

    QObject *view() const { return m_view; }
    void setView(QObject *view);

public Q_SLOTS:
    /// Shows exactly the rows in the viewport, once the view has applied its pending changes.
    void refresh();

Q_SIGNALS:
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void schedule();

private:
    void watchModel();
    void watchWindow(QQuickWindow *window);
    bool isRow(QQuickItem *item) const;
    bool isLive(QQuickItem *row) const;
    QQuickItem *rowOf(QQuickItem *item) const;
    int indexOf(QQuickItem *row) const;
    QQuickItem *rowAt(int index) const;
    int edgeIndex(bool first) const;
    bool moveFocus(bool forward);
    bool leave(QQuickItem *from, bool forward);
    bool isItemView() const;
    void revealFocus();

    QPointer<QQuickItem> m_view;
    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_scheduled = false;
};
