/*
 * Asks the desktop session's screen saver over D-Bus to hold off, and keeps the cookie it answers
 * with so that the destructor can end that same inhibition.
 */
#include "keepawake.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAwake, "velunor.awake")

namespace {

const auto Service = u"org.freedesktop.ScreenSaver"_s;
const auto Path = u"/org/freedesktop/ScreenSaver"_s;

} // namespace

KeepAwake::KeepAwake(QObject *parent)
    : QObject(parent)
{
}

KeepAwake::~KeepAwake()
{
    // Zero stands for no inhibition held, as when engage() never ran, failed or took the mobile
    // branch: there is nothing to give back.
    if (!m_cookie)
        return;
    QDBusInterface saver(Service, Path, Service, QDBusConnection::sessionBus());
    saver.call(u"UnInhibit"_s, m_cookie);
}

bool KeepAwake::engage()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    // The mobile platform layer sets the keep-screen-on flag of the window.
    return true;
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcAwake) << "no session bus: the screen saver is left alone";
        return false;
    }
    QDBusInterface saver(Service, Path, Service, bus);
    // The call blocks until the answer or a timeout. An error, or an answer that is not a uint,
    // makes the reply invalid and leaves the cookie at zero.
    const QDBusReply<uint> reply = saver.call(u"Inhibit"_s, u"velunor"_s, u"Session en cours"_s);
    if (!reply.isValid()) {
        qCDebug(lcAwake) << "screen saver inhibition refused:" << reply.error().message();
        return false;
    }
    m_cookie = reply.value();
    return true;
#endif
}
