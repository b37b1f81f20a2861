#pragma once

#include "viewfixture.h"

/// What the touch tests read of a screen's items besides the shared fixture: the controls too
/// small for a finger, and what does not hold in the window's size.
class TouchFixture : public ViewFixture {
    Q_OBJECT
public:
    /// Visible buttons, entries, drop-down lists and list rows under root narrower or lower than
    /// minimum (in the window's device-independent pixels), as "class «name» width×height".
    Q_INVOKABLE QStringList smallTargets(QQuickItem *root, qreal minimum) const;
    /// Controls outside the window (or wider than the list they scroll in), texts cut off
    /// without an ellipsis, and controls drawn over each other.
    Q_INVOKABLE QStringList layoutFaults(QQuickItem *root) const;
    /// A finger on the list at (x, y) in its coordinates, drawn up by `distance` in eight
    /// moves a few milliseconds apart and lifted right after the last, without rendering in
    /// between: Qt times a flick by the real time between events, which a frame drawn on a
    /// loaded machine would stretch. Returns the list's contentY as the finger lifts.
    Q_INVOKABLE qreal flickUp(QQuickItem *list, qreal x, qreal y, qreal distance) const;
};
