/*
 * Drives a member that runs as a separate process, by lines of text on its standard input and
 * output. start() takes the line that tells it is ready and state() one line of JSON; send() reads
 * nothing, so a command that answers must have its line read before the next state(). The liveview
 * functions judge an area of JSON against the camera expected in it.
 */
#include "memberprocess.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

MemberProcess::~MemberProcess()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

bool MemberProcess::start(const QString &program, const QUrl &service, const QString &media,
    const std::optional<Camera> &camera, const QStringList &launcher)
{
    QStringList arguments { program, service.toString(), media, m_pseudo,
        camera ? u"synthetic:%1:%2"_s.arg(camera->mark).arg(camera->hz) : u"none"_s };
    // With a launcher, its first word becomes the program run, and the member's program moves
    // among the arguments.
    arguments = launcher + arguments;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(arguments.takeFirst(), arguments);
    return m_process.waitForStarted() && readLine() == "ready";
}

void MemberProcess::send(const QString &command)
{
    m_process.write(command.toUtf8() + '\n');
}

QJsonObject MemberProcess::state()
{
    send(u"state"_s);
    return QJsonDocument::fromJson(readLine()).object();
}

void MemberProcess::say(const QString &line)
{
    send(u"input "_s + line);
    send(u"call envoimessage"_s);
}

QStringList MemberProcess::strings(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue v : array.toArray())
        out << v.toString();
    return out;
}

QByteArray MemberProcess::readLine()
{
    // The 10 seconds apply to each wait for more data, so a line arriving in pieces can take
    // longer.
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(10000))
            return {};
    return m_process.readLine().trimmed();
}

namespace {
bool near(const QString &seen, const QString &expected)
{
    const QColor a(seen), b(expected);
    return a.isValid() && qAbs(a.red() - b.red()) < 60 && qAbs(a.green() - b.green()) < 60
        && qAbs(a.blue() - b.blue()) < 60;
}
} // namespace

bool liveview::showsLive(const QJsonObject &area, const Camera &camera)
{
    // A missing age reads as -1 and fails the check below.
    const qint64 age = area.value(u"age"_s).toInteger(-1);
    return area.value(u"picture"_s).toBool() && area.value(u"frames"_s).toInt() >= 3
        && near(area.value(u"mark"_s).toString(), camera.mark) && age >= 0 && age < 3000;
}

bool liveview::hears(const QJsonObject &area, const Camera &camera)
{
    // For a camera of 440 Hz, 401 to 479 pass.
    return area.value(u"sounds"_s).toInt() > 0
        && qAbs(area.value(u"hz"_s).toInt() - camera.hz) < 40;
}
