#pragma once

#include "app/screen.h"

namespace ops {
struct BlockedMembers;
}

/// The account screen: the member's own details, the members he blocks with a way to unblock
/// each, and the way back to the menu.
class compte : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Compte)
    Q_PROPERTY(QStringList bloques READ bloques NOTIFY bloquesChanged)

public:
    using Screen::Screen;

    QStringList bloques() const { return m_bloques; }
    /// The back button: stops the heartbeat, then goes back to the menu below.
    Q_INVOKABLE void retouraumenu();
    /// "Débloquer" beside a blocked member.
    Q_INVOKABLE void debloquer(const QString &pseudo);

Q_SIGNALS:
    void bloquesChanged();

protected:
    void created() override;

private:
    void recupbloques(const ops::BlockedMembers &answer);

    QStringList m_bloques;
};
