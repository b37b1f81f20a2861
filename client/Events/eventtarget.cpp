/*
 * Climbs the visual parents from a row's item and hands a stack-allocated event to the listeners
 * attached there, which must not keep it.
 */
#include "eventtarget.h"

#include <QQuickItem>

void EventTarget::dispatch(QQuickItem *from, CustomEvent *event)
{
    for (QQuickItem *item = from; item; item = item->parentItem()) {
        // With false, items without a listener are passed over rather than given one.
        auto *target
            = qobject_cast<EventTarget *>(qmlAttachedPropertiesObject<EventTarget>(item, false));
        if (target)
            Q_EMIT target->received(event);
        if (!event->bubbles())
            break;
    }
}

void Events::dispatch(QQuickItem *from, const QString &type, const QVariantMap &data)
{
    CustomEvent event(type, true);
    event.setData(data);
    // JavaScript garbage collection must not delete a stack object.
    QJSEngine::setObjectOwnership(&event, QJSEngine::CppOwnership);
    EventTarget::dispatch(from, &event);
}
