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
};
