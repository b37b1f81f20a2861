/*
 * Hides the rows of an item view that lie outside its viewport and leads Tab and Backtab through
 * the rest. Changes of scroll position, size, model or rows go through schedule(), and refresh()
 * follows from a queued call, or sooner from the window's afterAnimating. Keys arrive through an
 * event filter on the view's window: in an item view moveFocus() scrolls and sets the focus
 * itself, in a plain Flickable revealFocus() only scrolls after the window has moved it. Several
 * helpers read m_view unchecked, so their callers must have tested it first.
 */
#include "shownrows.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace {

constexpr qreal Sliver = 16; // px of a row, at least, for it to count as shown

// The controls of a row that Tab can reach, in the row's own order.
void focusables(QQuickItem *item, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        // A hidden or disabled item is skipped with everything inside it. The others are added
        // before their own descendants, so the first and last entries are where Tab and Backtab
        // enter the row.
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (child->activeFocusOnTab())
            out << child;
        focusables(child, out);
    }
}

} // namespace

void ShownRows::setView(QObject *object)
{
    auto *view = qobject_cast<QQuickItem *>(object);
    if (m_view == view)
        return;
    if (m_view)
        m_view->disconnect(this);
    m_view = view;
    if (m_view) {
        connect(m_view, &QQuickItem::windowChanged, this, &ShownRows::watchWindow);
        watchWindow(m_view->window());
    }
    if (isItemView()) {
        // The view is held as a plain QQuickItem, so the signals its own type adds are connected
        // by name, resolved at run time.
        for (const char *change : { SIGNAL(contentXChanged()), SIGNAL(contentYChanged()),
                 SIGNAL(widthChanged()), SIGNAL(heightChanged()), SIGNAL(modelChanged()) })
            connect(m_view, change, this, SLOT(schedule()));
        if (QQuickItem *content = m_view->property("contentItem").value<QQuickItem *>())
            connect(content, &QQuickItem::childrenChanged, this, &ShownRows::schedule);
    }
    schedule();
    Q_EMIT viewChanged();
}

void ShownRows::schedule()
{
    if (m_scheduled)
        return;
    // Further changes before the refresh share the queued call; the flag also tells the
    // afterAnimating handler that work is waiting.
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ShownRows::refresh, Qt::QueuedConnection);
}

void ShownRows::watchModel()
{
    // A model that is no QObject, such as a number or a JavaScript array, gives null here and has
    // no row signals to follow.
    QObject *model = m_view ? m_view->property("model").value<QObject *>() : nullptr;
    if (model == m_model)
        return;
    for (const auto &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    // A page of other rows may keep the count and the extent: only the model tells.
    if (auto *rows = qobject_cast<QAbstractItemModel *>(model)) {
        m_modelConnections
            << connect(rows, &QAbstractItemModel::rowsInserted, this, &ShownRows::schedule)
            << connect(rows, &QAbstractItemModel::rowsRemoved, this, &ShownRows::schedule)
            << connect(rows, &QAbstractItemModel::rowsMoved, this, &ShownRows::schedule)
            << connect(rows, &QAbstractItemModel::modelReset, this, &ShownRows::schedule);
    }
}

void ShownRows::watchWindow(QQuickWindow *window)
{
    // The filter and the afterAnimating connection belong to the old window and must go with it,
    // or its keys and frames would still reach this object.
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->disconnect(this);
    }
    m_window = window;
    if (!m_window)
        return;
    m_window->installEventFilter(this);
    // Once the view has laid out the frame's rows, before it is drawn: a row comes into the
    // viewport and shows in the same frame.
    connect(m_window, &QQuickWindow::afterAnimating, this, [this] {
        if (m_scheduled)
            refresh();
    });
}

bool ShownRows::isItemView() const
{
    // ListView and GridView offer this method, a plain Flickable does not.
    return m_view && m_view->metaObject()->indexOfMethod("itemAtIndex(int)") >= 0;
}

void ShownRows::refresh()
{
    // Cleared first, so that a change caused by the layout below can schedule another pass.
    m_scheduled = false;
    if (!isItemView())
        return;
    // modelChanged only schedules a refresh, so a new model is picked up here.
    watchModel();
    QMetaObject::invokeMethod(m_view, "forceLayout");
    QQuickItem *content = m_view->property("contentItem").value<QQuickItem *>();
    if (!content)
        return;
    const QRectF viewport(m_view->property("contentX").toReal(),
        m_view->property("contentY").toReal(), m_view->width(), m_view->height());
    for (QQuickItem *row : content->childItems()) {
        if (!isRow(row))
            continue;
        // A sliver at an edge (a row's dividing line) is not a row shown.
        const QRectF seen = QRectF(row->position(), row->size()).intersected(viewport);
        // A row 100 px high needs 16 px in view, one 10 px high all 10. The last test drops a row
        // without extent, whose minimum of 0 would pass.
        const bool shown = seen.height() >= std::min(Sliver, row->height())
            && seen.width() >= std::min(Sliver, row->width()) && !seen.isEmpty();
        row->setVisible(shown && isLive(row));
    }
}

bool ShownRows::isRow(QQuickItem *item) const
{
    // The header and the footer are the view's own, not rows.
    return item != m_view->property("headerItem").value<QQuickItem *>()
        && item != m_view->property("footerItem").value<QQuickItem *>()
        && item != m_view->property("highlightItem").value<QQuickItem *>();
}

bool ShownRows::isLive(QQuickItem *row) const
{
    // A row parked for reuse stays where it was, but the view no longer counts it as its own.
    QQuickItem *found = nullptr;
    const QPointF centre = row->position() + QPointF(row->width() / 2, row->height() / 2);
    QMetaObject::invokeMethod(m_view, "itemAt", Q_RETURN_ARG(QQuickItem *, found),
        Q_ARG(qreal, centre.x()), Q_ARG(qreal, centre.y()));
    return found == row;
}

QQuickItem *ShownRows::rowOf(QQuickItem *item) const
{
    // Climbs to the ancestor lying directly in the content item. Null for a null item, one outside
    // the list, or one in the header, footer or highlight.
    QQuickItem *content = m_view ? m_view->property("contentItem").value<QQuickItem *>() : nullptr;
    for (; item && content; item = item->parentItem())
        if (item->parentItem() == content)
            return isRow(item) ? item : nullptr;
    return nullptr;
}

int ShownRows::indexOf(QQuickItem *row) const
{
    int index = -1;
    const QPointF centre = row->position() + QPointF(row->width() / 2, row->height() / 2);
    QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, centre.x()),
        Q_ARG(qreal, centre.y()));
    return index;
}

QQuickItem *ShownRows::rowAt(int index) const
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(
        m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

int ShownRows::edgeIndex(bool first) const
{
    // Stays -1 when no row is visible, which keeps the loop in moveFocus() from starting. With
    // rows 4 to 9 shown, Tab enters the list at 4 and Backtab at 9.
    int edge = -1;
    QQuickItem *content = m_view->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *row : content->childItems()) {
        if (!row->isVisible() || !isRow(row))
            continue;
        const int index = indexOf(row);
        if (index >= 0 && (edge < 0 || (first ? index < edge : index > edge)))
            edge = index;
    }
    return edge;
}

bool ShownRows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress || !m_view)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier.
    const bool backward = key->key() == Qt::Key_Backtab
        || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (!backward && key->key() != Qt::Key_Tab)
        return false;
    // True consumes the key, so the window does not move the focus a second time; false leaves the
    // key to it.
    if (isItemView())
        return moveFocus(!backward);
    // The window moves the focus as it delivers the key; the view follows it just after.
    QMetaObject::invokeMethod(this, &ShownRows::revealFocus, Qt::QueuedConnection);
    return false;
}

void ShownRows::revealFocus()
{
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    QQuickItem *content = m_view ? m_view->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!focus || !content || !content->isAncestorOf(focus))
        return;
    constexpr qreal Margin = 8;
    const QRectF at = focus->mapRectToItem(content, focus->boundingRect());
    const qreal top = m_view->property("contentY").toReal();
    // Moves only as far as needed: with contentY 100, a height of 400 and an item from 480 to 520,
    // the bottom plus margin is 528, so y becomes 128.
    qreal y = top;
    if (at.top() - Margin < top)
        y = at.top() - Margin;
    else if (at.bottom() + Margin > top + m_view->height())
        y = at.bottom() + Margin - m_view->height();
    const qreal first = m_view->property("originY").toReal();
    const qreal last = first + m_view->property("contentHeight").toReal() - m_view->height();
    // The lower bound is applied last, so content shorter than the view, where last is below
    // first, rests at first.
    y = std::max(first, std::min(y, last));
    if (y != top)
        m_view->setProperty("contentY", y);
}

bool ShownRows::moveFocus(bool forward)
{
    QQuickItem *focus = m_window->activeFocusItem();
    if (!focus)
        return false;
    QQuickItem *next = focus->nextItemInFocusChain(forward);
    QQuickItem *from = rowOf(focus);
    // Within one row, or nowhere near the list: the window's own order.
    if ((!from && !rowOf(next)) || (from && rowOf(next) == from))
        return false;
    const int count = m_view->property("count").toInt();
    // From row 5, Tab tries 6, 7 and on up to count - 1; a row without a reachable control is
    // passed over. Coming from outside, the walk starts at the edge row shown.
    for (int index = from ? indexOf(from) + (forward ? 1 : -1) : edgeIndex(forward);
         index >= 0 && index < count; index += forward ? 1 : -1) {
        constexpr int Contain = 4; // ListView.Contain: the least scrolling that shows the whole row
        QMetaObject::invokeMethod(
            m_view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, Contain));
        // Run at once rather than scheduled: a row just scrolled in may still be hidden, and
        // focusables() would then find nothing in it.
        refresh();
        QList<QQuickItem *> controls;
        if (QQuickItem *row = rowAt(index))
            focusables(row, controls);
        if (!controls.isEmpty()) {
            (forward ? controls.first() : controls.last())
                ->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // If the focus was outside the list and no row could take it, the key goes back to the
    // window's own order.
    return from && leave(focus, forward);
}

bool ShownRows::leave(QQuickItem *from, bool forward)
{
    // Past the last row (or before the first): the first control of the chain outside the list.
    QQuickItem *next = from;
    // The chain may run through many controls of the list's rows; the limit bounds the walk should
    // it never come back to its start.
    for (int step = 0; step < 1000; ++step) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == from)
            return false;
        // Controls in the header or footer count as outside too, since rowOf() gives null for
        // them.
        if (!rowOf(next)) {
            next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
