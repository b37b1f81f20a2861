#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRectF>

/// Keeps a form's focused entry in sight above the on-screen keyboard. It tells how much of the
/// bottom of its view the keyboard covers (the form gives that to its Flickable as bottom
/// margin) and scrolls the view so that the window's focused item, or the cursor of an entry
/// taller than what is left, sits above the keyboard.
class KeyboardInset : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The Flickable that scrolls the form.
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged)
    /// The keyboard's rectangle in window coordinates: the input method's unless one is set
    /// (where no keyboard runs, as in tests, one is set to stand for it).
    Q_PROPERTY(
        QRectF keyboard READ keyboard WRITE setKeyboard RESET resetKeyboard NOTIFY keyboardChanged)
    /// The height of the view's bottom that the keyboard hides.
    Q_PROPERTY(qreal covered READ covered NOTIFY coveredChanged)

public:
    explicit KeyboardInset(QObject *parent = nullptr);

    QObject *view() const { return m_view; }
    void setView(QObject *object);
    QRectF keyboard() const;
    void setKeyboard(const QRectF &rect);
    void resetKeyboard();
    qreal covered() const { return m_covered; }

    /// The contentY that shows [top, bottom] (content coordinates) inside the visible height
    /// of a view whose content spans [first, last + visible], moving as little as it can.
    static qreal contentYShowing(
        qreal contentY, qreal visible, qreal top, qreal bottom, qreal first, qreal last);

public Q_SLOTS:
    /// Scrolls the focused item into the part of the view the keyboard leaves.
    void reveal();

Q_SIGNALS:
    void viewChanged();
    void keyboardChanged();
    void coveredChanged();

private Q_SLOTS:
    void schedule();

private:
    void update();
    void watchWindow(QQuickWindow *window);

    QPointer<QQuickItem> m_view;
    QPointer<QQuickWindow> m_window;
    QRectF m_keyboard;
    bool m_keyboardSet = false;
    qreal m_covered = 0;
    bool m_scheduled = false;
};
