#pragma once

#include "app/medialink.h"
#include "app/ops/wire.h"
#include "app/recordlistmodel.h"
#include "app/screen.h"
#include "app/videoarea.h"

#include <QPointer>

namespace ops {
enum class Slot;
struct RoomBoard;
struct RoomPresence;
struct WebcamAnswer;
struct Watchers;
} // namespace ops

/// The shared chat room: who is present, the message board, the own camera published, two
/// viewing slots (uiC and uiD) for members picked in the list, and who watches the member.
class chatroom2 : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Chatroom2)
    Q_PROPERTY(RecordListModel *listee READ listee CONSTANT)
    Q_PROPERTY(QString areatext READ areatext NOTIFY areatextChanged)
    Q_PROPERTY(QString textinput READ textinput WRITE setTextinput NOTIFY textinputChanged)
    Q_PROPERTY(QString variablevideo1 READ variablevideo1 NOTIFY pickedChanged)
    /// The row of the member picked last, or -1.
    Q_PROPERTY(int choisi READ choisi NOTIFY pickedChanged)
    Q_PROPERTY(VideoArea *uiC READ uiC CONSTANT)
    Q_PROPERTY(VideoArea *uiD READ uiD CONSTANT)
    Q_PROPERTY(QString textlabeluic READ textlabeluic NOTIFY captionsChanged)
    Q_PROPERTY(QString textlabeluid READ textlabeluid NOTIFY captionsChanged)
    Q_PROPERTY(
        QString nbredepersonnesquimematte READ nbredepersonnesquimematte NOTIFY watchersChanged)
    Q_PROPERTY(QString quitumatte READ quitumatte NOTIFY watchersChanged)
    /// The watchers panel is shown in place of the chat content.
    Q_PROPERTY(bool quimematte READ quimematte NOTIFY panelChanged)

public:
    explicit chatroom2(QObject *parent = nullptr);

    RecordListModel *listee() { return &m_listee; }
    QString areatext() const { return m_areatext; }
    QString textinput() const { return m_textinput; }
    void setTextinput(const QString &text);
    QString variablevideo1() const { return m_variablevideo1; }
    QString variablematt() const { return m_variablematt; }
    int choisi() const;
    QString mattepseudovideo1() const { return m_mattepseudovideo1; }
    QString mattepseudovideo2() const { return m_mattepseudovideo2; }
    QString infocam() const { return m_infocam; }
    QString cam() const { return m_cam; }
    VideoArea *uiC() { return &m_uiC; }
    VideoArea *uiD() { return &m_uiD; }
    QString textlabeluic() const { return m_textlabeluic; }
    QString textlabeluid() const { return m_textlabeluid; }
    QString nbredepersonnesquimematte() const { return m_nbredepersonnesquimematte; }
    QString quitumatte() const { return m_quitumatte; }
    bool quimematte() const { return m_quimematte; }

    /// The back control: leaves the room for a new menu.
    Q_INVOKABLE void retour();
    /// Slot 1 and slot 2: watch the member picked last.
    Q_INVOKABLE void tonton1();
    Q_INVOKABLE void tonton();
    /// The send control, with the text of the input.
    Q_INVOKABLE void envoimessage();
    /// The watchers control, and the control of the panel back to the chat.
    Q_INVOKABLE void essai();
    Q_INVOKABLE void retourchat();
    /// A row's event, forwarded by the presence list.
    Q_INVOKABLE void onListEvent(const QString &type, const QVariantMap &data);

Q_SIGNALS:
    void areatextChanged();
    void textinputChanged();
    void pickedChanged();
    void captionsChanged();
    void watchersChanged();
    void panelChanged();

protected:
    void created() override;
    /// Both ways out leave the room on the server and close the media.
    void removed() override;

private:
    void creationvideo();
    void regarder(ops::Slot slot);
    void recupPseudo(const ops::RoomPresence &answer);
    void recupmessage(const ops::RoomBoard &answer);
    void camoupas(const ops::WebcamAnswer &answer);
    void quimeregarde(const ops::Watchers &answer);
    void setCaptions(const QString &uic, const QString &uid);
    void setPanel(bool watchers);

    RecordListModel m_listee { wire::pseudo, { wire::pseudo, wire::photo } };
    QString m_areatext;
    QString m_textinput;
    QString m_variablevideo1;
    QString m_variablematt;
    QString m_mattepseudovideo1;
    QString m_mattepseudovideo2;
    QString m_infocam;
    QString m_cam;
    QString m_textlabeluic;
    QString m_textlabeluid;
    QString m_nbredepersonnesquimematte;
    QString m_quitumatte;
    bool m_quimematte = false;
    VideoArea m_uiC;
    VideoArea m_uiD;
    MediaLink *m_link = nullptr;
    QString m_refusal; ///< why the room shows no video, once the link is refused
    QPointer<MediaStream> m_monflux;
};
