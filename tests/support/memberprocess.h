#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <optional>

/// A synthetic camera of a member's client: the colour of its band and the tone of its sound.
struct Camera {
    QString mark;
    int hz;
};

/// One member's client in a process of its own (tests/duo/member.cpp, velunor-member), driven
/// through its stdin and stdout: commands in, the state of its screen as JSON out.
class MemberProcess {
public:
    explicit MemberProcess(const QString &pseudo)
        : m_pseudo(pseudo)
    {
    }
    ~MemberProcess();

    /// Starts `program` (through `launcher`, a command that runs it elsewhere, when given) and
    /// waits until the member has signed up.
    bool start(const QString &program, const QUrl &service, const QString &media,
        const std::optional<Camera> &camera, const QStringList &launcher = {});
    void send(const QString &command);
    QJsonObject state();
    QJsonObject area(const char *name) { return state().value(QLatin1String(name)).toObject(); }
    QString kind() { return state().value(QStringLiteral("kind")).toString(); }
    QString text(const char *property) { return state().value(QLatin1String(property)).toString(); }
    QStringList rows() { return strings(state().value(QStringLiteral("rows"))); }
    QStringList alerts() { return strings(state().value(QStringLiteral("alerts"))); }
    /// Writes a line in the screen's input and sends it.
    void say(const QString &line);
    const QString &pseudo() const { return m_pseudo; }

private:
    static QStringList strings(const QJsonValue &array);
    QByteArray readLine();

    QString m_pseudo;
    QProcess m_process;
};

/// What a member's video area shows, from its state.
namespace liveview {
/// Live pictures of that camera: a picture, its band, a recent time code.
bool showsLive(const QJsonObject &area, const Camera &camera);
/// Sound heard, of that camera's tone.
bool hears(const QJsonObject &area, const Camera &camera);
/// What an area shows while its stream is being set up again.
inline const QString lostNotice = QStringLiteral("Connexion vidéo perdue, reconnexion…");
} // namespace liveview
