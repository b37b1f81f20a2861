/*
 * Inspects the items a screen shows and plays a finger flick on a list. Both checks go through
 * walk(), which descends from a root and hands each visible item to a lambda with the Flickable
 * that scrolls it. The lambdas collect one string per finding, so an empty list means nothing was
 * found. Sizes are compared in item units, positions in scene coordinates.
 */
#include "touchfixture.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString accessibleName(const QQuickItem *item)
{
    // The attached Accessible object is a QObject child, not a visual one, hence children() and a
    // match by class name.
    for (const QObject *child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("name").toString();
    return {};
}

int accessibleRole(const QQuickItem *item)
{
    for (const QObject *child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("role").toInt();
    // 0 is QAccessible::NoRole, so an item without Accessible never counts as a row.
    return 0;
}

bool isControl(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField")
        || item->inherits("QQuickTextArea") || item->inherits("QQuickComboBox");
}

bool isRow(const QQuickItem *item)
{
    constexpr int ListItem = 0x22; // QAccessible::ListItem
    return accessibleRole(item) == ListItem;
}

// Visible items, each with the nearest ancestor that scrolls it (null outside any).
void walk(QQuickItem *item, QQuickItem *scroller,
    const std::function<void(QQuickItem *, QQuickItem *)> &visit)
{
    // Stopping here drops the whole subtree, so children of a fully transparent item are skipped
    // too.
    if (!item || !item->isVisible() || item->opacity() == 0)
        return;
    visit(item, scroller);
    // These are visited as a single target; their inner items are not.
    if (item->inherits("QQuickComboBox") || item->inherits("QQuickAbstractButton"))
        return;
    // The Flickable itself was visited with the outer scroller; only its descendants get it, and
    // the innermost one wins.
    QQuickItem *inner = item->inherits("QQuickFlickable") ? item : scroller;
    for (QQuickItem *child : item->childItems())
        walk(child, inner, visit);
}

QString describe(const QQuickItem *item)
{
    return u"%1 «%2» %3×%4"_s.arg(QString::fromLatin1(item->metaObject()->className()),
        accessibleName(item), QString::number(item->width()), QString::number(item->height()));
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// A text box whose text is wider than the box and neither wraps nor ends in an ellipsis.
bool cutText(const QQuickItem *item)
{
    if (!item->inherits("QQuickText") || item->property("text").toString().isEmpty())
        return false;
    return item->property("elide").toInt() == 0 && item->property("wrapMode").toInt() == 0
        && item->property("contentWidth").toReal() > item->width() + 1;
}

} // namespace

QStringList TouchFixture::smallTargets(QQuickItem *root, qreal minimum) const
{
    QStringList out;
    walk(root, nullptr, [&](QQuickItem *item, QQuickItem *) {
        // One short side is enough. With a minimum of 48, a height of 47.5 passes and 47.4 is
        // reported.
        if ((isControl(item) || isRow(item))
            && (item->width() < minimum - 0.5 || item->height() < minimum - 0.5))
            out << describe(item);
    });
    return out;
}

QStringList TouchFixture::layoutFaults(QQuickItem *root) const
{
    QStringList out;
    // The root's rectangle stands for the window, so root must fill it.
    const QRectF window = sceneRect(root);
    QList<std::pair<QQuickItem *, QRectF>> shown;
    walk(root, nullptr, [&](QQuickItem *item, QQuickItem *scroller) {
        if (cutText(item))
            out << u"cut text: "_s + item->property("text").toString();
        if (!isControl(item))
            return;
        const QRectF at = sceneRect(item);
        // In a list, only across: what is below or above scrolls into view.
        const QRectF bounds = scroller ? sceneRect(scroller) : window;
        const bool inside = scroller
            ? at.left() >= bounds.left() - 0.5 && at.right() <= bounds.right() + 0.5
            : window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(at);
        if (!inside)
            out << u"outside: "_s + describe(item);
        // Only the part within the bounds can overlap: in a list ending at y 400, a button from
        // 380 to 430 counts as 380 to 400.
        const QRectF seen = at.intersected(bounds);
        if (!seen.isEmpty())
            shown << std::pair { item, seen };
    });
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            // Each pair is compared once. Shared edges up to one pixel and controls nested in each
            // other are no overlap.
            const QRectF both = shown[i].second.intersected(shown[j].second);
            if (both.width() > 1 && both.height() > 1
                && !shown[i].first->isAncestorOf(shown[j].first)
                && !shown[j].first->isAncestorOf(shown[i].first))
                out << u"overlap: "_s + describe(shown[i].first) + u" / "_s
                        + describe(shown[j].first);
        }
    return out;
}

qreal TouchFixture::flickUp(QQuickItem *list, qreal x, qreal y, qreal distance) const
{
    static QPointingDevice *const finger = QTest::createTouchDevice();
    QQuickWindow *window = list->window();
    // Scene y grows downwards, so moving up subtracts.
    const auto at = [&](qreal up) { return list->mapToScene({ x, y - up }).toPoint(); };
    QTest::QTouchEventSequence touch = QTest::touchEvent(window, finger, false);
    touch.press(0, at(0), window).commit(false);
    constexpr int Moves = 8;
    for (int i = 1; i <= Moves; ++i) {
        QThread::msleep(8);
        touch.move(0, at(distance * i / Moves), window).commit(false);
    }
    // Read before the release, which may start a flick that moves contentY on.
    const qreal lifted = list->property("contentY").toReal();
    // Same point as the last move, so lifting adds no travel.
    touch.release(0, at(distance), window).commit(false);
    QCoreApplication::processEvents();
    return lifted;
}
