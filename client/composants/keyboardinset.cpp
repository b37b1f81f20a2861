#include "keyboardinset.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickWindow>

#include <algorithm>

namespace {

constexpr qreal Margin = 8; // px kept between the focused item and the keyboard or the top

QInputMethod *inputMethod()
{
    return QGuiApplication::inputMethod();
}

} // namespace

KeyboardInset::KeyboardInset(QObject *parent)
    : QObject(parent)
{
    QInputMethod *method = inputMethod();
    connect(method, &QInputMethod::keyboardRectangleChanged, this, &KeyboardInset::keyboardChanged);
    connect(method, &QInputMethod::visibleChanged, this, &KeyboardInset::keyboardChanged);
    // The cursor of a long entry moves down as the member types.
    connect(method, &QInputMethod::cursorRectangleChanged, this, &KeyboardInset::schedule);
    connect(this, &KeyboardInset::keyboardChanged, this, &KeyboardInset::update);
}

void KeyboardInset::setView(QObject *object)
{
    auto *view = qobject_cast<QQuickItem *>(object);
    if (m_view == view)
        return;
    if (m_view)
        m_view->disconnect(this);
    m_view = view;
    if (m_view) {
        connect(m_view, &QQuickItem::heightChanged, this, &KeyboardInset::update);
        connect(m_view, &QQuickItem::yChanged, this, &KeyboardInset::update);
        connect(m_view, &QQuickItem::windowChanged, this, &KeyboardInset::watchWindow);
        // Rows that settle later (lists filled by an answer) move the focused entry down.
        if (m_view->metaObject()->indexOfSignal("contentHeightChanged()") >= 0)
            connect(m_view, SIGNAL(contentHeightChanged()), this, SLOT(schedule()));
        watchWindow(m_view->window());
    }
    update();
    Q_EMIT viewChanged();
}

void KeyboardInset::watchWindow(QQuickWindow *window)
{
    if (m_window)
        m_window->disconnect(this);
    m_window = window;
    if (m_window)
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardInset::schedule);
}

QRectF KeyboardInset::keyboard() const
{
    if (m_keyboardSet)
        return m_keyboard;
    // A keyboard drawn in the window (an InputPanel) reports its place in the window; a phone
    // shell's, over a full-screen window, in the screen, which is the same.
    QInputMethod *method = inputMethod();
    return method->isVisible() ? method->keyboardRectangle() : QRectF();
}

void KeyboardInset::setKeyboard(const QRectF &rect)
{
    if (m_keyboardSet && m_keyboard == rect)
        return;
    m_keyboardSet = true;
    m_keyboard = rect;
    Q_EMIT keyboardChanged();
}

void KeyboardInset::resetKeyboard()
{
    if (!m_keyboardSet)
        return;
    m_keyboardSet = false;
    m_keyboard = {};
    Q_EMIT keyboardChanged();
}

void KeyboardInset::update()
{
    qreal covered = 0;
    const QRectF rect = keyboard();
    if (m_view && !rect.isEmpty()) {
        const qreal bottom = m_view->mapToScene(QPointF(0, m_view->height())).y();
        covered = std::clamp(bottom - rect.top(), qreal(0), m_view->height());
    }
    if (covered != m_covered) {
        m_covered = covered;
        Q_EMIT coveredChanged();
    }
    schedule();
}

void KeyboardInset::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // After the form's bottom margin has followed the new cover.
    QMetaObject::invokeMethod(
        this, [this] { m_scheduled = false, reveal(); }, Qt::QueuedConnection);
}

qreal KeyboardInset::contentYShowing(
    qreal contentY, qreal visible, qreal top, qreal bottom, qreal first, qreal last)
{
    // The margin shrinks for an item that only just fits; one taller than the view shows its top.
    const qreal margin = std::clamp((visible - (bottom - top)) / 2, qreal(0), Margin);
    qreal y = contentY;
    if (bottom - top > visible || top - margin < contentY)
        y = top - margin;
    else if (bottom + margin > contentY + visible)
        y = bottom + margin - visible;
    return std::max(first, std::min(y, last));
}

void KeyboardInset::reveal()
{
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    QQuickItem *content = m_view ? m_view->property("contentItem").value<QQuickItem *>() : nullptr;
    // A plain item (a page whose layout leaves the keyboard's height) does not scroll.
    if (!focus || !content || !content->isAncestorOf(focus)
        || m_view->metaObject()->indexOfProperty("contentY") < 0)
        return;
    const qreal visible = m_view->height() - m_covered;
    // The item's own box: an entry's bounding rectangle is its text's.
    QRectF at = focus->mapRectToItem(content, QRectF(0, 0, focus->width(), focus->height()));
    // An entry taller than what is left: its cursor is what must be seen.
    if (at.height() > visible && focus->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) {
        const QRectF cursor = focus->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        at = focus->mapRectToItem(content, cursor);
    }
    const qreal top = m_view->property("contentY").toReal();
    const qreal first = m_view->property("originY").toReal();
    const qreal last = first + m_view->property("contentHeight").toReal() - m_view->height()
        + m_view->property("bottomMargin").toReal();
    const qreal y
        = contentYShowing(top, visible, at.top(), at.bottom(), first, std::max(first, last));
    if (y != top)
        m_view->setProperty("contentY", y);
}
