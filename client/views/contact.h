#pragma once

#include "app/ops/wire.h"
#include "app/screen.h"

namespace ops {
struct ContactCheck;
struct DuoRequestAnswer;
} // namespace ops

/// Live contact with a connected member of the lobby (the screen's data is the lobby row): write
/// a live message or ask for a duo, each only once the server has said the action is allowed.
class contact : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Contact)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)
    Q_PROPERTY(QString photo READ photo NOTIFY liveChanged)
    Q_PROPERTY(QString region READ region NOTIFY liveChanged)

public:
    using Screen::Screen;

    QString pseudo() const { return m_data.value(wire::pseudo).toString(); }
    QString photo() const { return m_data.value(wire::photo).toString(); }
    QString region() const { return m_data.value(wire::region).toString(); }

    Q_INVOKABLE void retourpageprecedente();
    Q_INVOKABLE void infoconnecte();
    Q_INVOKABLE void duodemande();

protected:
    void created() override { startHeartbeat(); }

private:
    enum class Mode { Texte, Duo };
    void lecontacter(Mode mode);
    void resultatlecontacter(const ops::ContactCheck &answer);
    void resultatdemandeduo(const ops::DuoRequestAnswer &answer);
    void leave(const QString &kind);

    /// The mode of the last tap: "texte" or "duo".
    Mode m_duooumesstext = Mode::Texte;
};
