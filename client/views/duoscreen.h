#pragma once

#include "app/screen.h"
#include "app/videoarea.h"

#include <QLatin1StringView>

class MediaLink;
namespace ops {
struct DuoConversation;
struct PartnerLeft;
} // namespace ops

/// What tells the two duo screens apart; the rest of a duo is the same on both devices.
struct DuoTwin {
    QLatin1StringView partnerField; ///< the field of the screen's data naming the partner
    QString partnerLeftMessage; ///< shown when the partner has left
};

/// A duo seen from one side: the own camera in uiC, the partner in uiD, the conversation, and
/// three timers (partner left, conversation, duo presence) from creation to the end.
class DuoScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("base of the two duo screens")
    Q_PROPERTY(QString partenaire READ partenaire NOTIFY liveChanged)
    Q_PROPERTY(QString textarea READ conversation NOTIFY conversationChanged)
    Q_PROPERTY(QString textinput READ textinput WRITE setTextinput NOTIFY textinputChanged)
    Q_PROPERTY(VideoArea *uiC READ uiC CONSTANT)
    Q_PROPERTY(VideoArea *uiD READ uiD CONSTANT)

public:
    /// duoarea, on the requester's device, and onmedemandeenduo, on the recipient's.
    static const DuoTwin requester;
    static const DuoTwin recipient;

    QString partenaire() const;
    QString conversation() const { return m_conversation; }
    QString textinput() const { return m_textinput; }
    void setTextinput(const QString &text);
    VideoArea *uiC() { return &m_uiC; }
    VideoArea *uiD() { return &m_uiD; }

    /// The send button: the typed line goes out, the input empties.
    Q_INVOKABLE void envoimessage();
    /// The leave button: back to the lobby; the partner is told.
    Q_INVOKABLE void sortirduo();

Q_SIGNALS:
    void conversationChanged();
    void textinputChanged();

protected:
    DuoScreen(const DuoTwin &twin, QObject *parent);
    void created() override;
    /// Every way out but the partner's departure tells the server that the member leaves.
    void removed() override;

private:
    void creationvideo();
    void resultatsortie(const ops::PartnerLeft &answer);
    void afficherconversation(const ops::DuoConversation &answer);
    /// The partner's stream, the own stream, then the connection; what never was is skipped.
    void fermermedias();

    const DuoTwin &m_twin;
    VideoArea m_uiC;
    VideoArea m_uiD;
    MediaLink *m_link = nullptr;
    QString m_conversation;
    QString m_textinput;
    bool m_ended = false;
    bool m_partnerLeft = false;
};
