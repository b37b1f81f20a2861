#include "velunor.h"

#include "environment.h"
#include "heaptrim.h"
#include "keepawake.h"
#include "pendingwrites.h"
#include "popup/alert.h"
#include "screen.h"
#include "screens.h"
#include "screenstack.h"
#include "versionnumber.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Becomes null by itself when the object is destroyed, so instance() does not dangle.
QPointer<velunor> s_instance;
constexpr int QuitDelayMs = 3000;
} // namespace

velunor::velunor(QObject *parent)
    : QObject(parent)
    , m_descriptorPath(u":/velunor/velunor-app.xml"_s)
    , m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
    , m_awake(new KeepAwake(this))
    , m_trim(new HeapTrim(this))
{
    if (!s_instance)
        s_instance = this;
    // Once the application quits, tearing the window down is no deactivation.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { m_quitting = true; });
}

velunor::~velunor() = default;

void velunor::setHeapRelease(std::function<void()> release)
{
    m_trim->setRelease(std::move(release));
}

velunor *velunor::instance()
{
    return s_instance;
}

velunor *velunor::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could delete the object, which main() keeps on its stack. That
    // object must exist before the engine first asks for the singleton.
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

void velunor::start()
{
    ScreenStack::instance().open(u"inscription"_s);
}

void velunor::initialisation(QWindow *window)
{
    watchLifecycle(window);
    QFile descriptor(m_descriptorPath);
    const QByteArray text
        = descriptor.open(QIODevice::ReadOnly) ? descriptor.readAll() : QByteArray();
    m_version = versionnumber::parse(versionnumber::fromDescriptor(text));
    Q_EMIT versionChanged();
    // Both wait for the first screen to show: keeping awake is a blocking call on the session
    // bus, and the question's request starts the network stack.
    const auto rest = [this] {
        m_awake->engage();
        sendCheckVersion();
        m_trim->schedule();
    };
    // Each new screen is built and drawn, then rests.
    connect(&ScreenStack::instance(), &ScreenStack::navigated, m_trim, &HeapTrim::schedule);
    auto *quick = qobject_cast<QQuickWindow *>(window);
    if (quick && !quick->isExposed())
        connect(quick, &QQuickWindow::frameSwapped, this, rest,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        rest();
}

void velunor::sendCheckVersion()
{
    const ops::Call<ops::LatestVersion> call = ops::checkVersion();
    Reply *reply = Environment::instance().transport().send(call.request);
    reply->setParent(this);
    connect(
        reply, &Reply::finished, this, [this, reply, decode = call.decode](const QByteArray &body) {
            reply->deleteLater();
            checkMAJ(decode(body));
        });
    // A failed check stays silent: the reply is freed, no question appears, and nothing tries
    // again.
    connect(reply, &Reply::failed, reply, &QObject::deleteLater);
}

void velunor::checkMAJ(const ops::LatestVersion &latest)
{
    // Kept before the early return below, since valideMAJ() runs only later, when the user has
    // answered.
    m_lastVersion = latest;
    const double server = versionnumber::parse(latest.version);
    const QString &address = latest.urlApplication;
    // Written as a negated "less than" so that not-a-number on either side also returns, every
    // comparison with it being false. With 1.2 here and 1.25 on the server the question appears;
    // with 1.25 on both it does not.
    if (!(m_version < server) || address.isEmpty())
        return;
    Alert *question = Alert::show(this,
        u"Une version plus récente de l'application est disponible (v"_s
            + versionnumber::shortest(server) + u").\nVoulez-vous l'installer ?"_s,
        u"Mise à jour"_s, false);
    connect(question, &Alert::oui, this, &velunor::valideMAJ);
}

void velunor::valideMAJ()
{
    const QString &address = m_lastVersion.urlApplication;
    // Blanks around an address lay out the result; they are no part of the address.
    if (!address.isEmpty())
        m_openUrl(QUrl(address.trimmed()));
}

void velunor::onExitApplication()
{
    if (m_quitting)
        return;
    PendingWrites::instance().send(ops::coupure());
    // The session ends here: a late refusal of its token is no news to tell.
    Environment::instance().transport().setToken({});
    ScreenStack::instance().open(screens::inscription);
    Timer *quit = Environment::instance().scheduler().createTimer(QuitDelayMs, true, this);
    connect(quit, &Timer::timeout, this, [this] {
        if (m_quitting)
            return;
        m_quitting = true;
        Q_EMIT quitRequested();
    });
    quit->start();
}

void velunor::watchLifecycle(QWindow *window)
{
    // Kept so that eventFilter() can recognise the window's events. A null window simply leaves
    // visibility and closing unwatched.
    m_window = window;
    if (window) {
        // On the desktop, leaving the foreground means minimised or hidden; losing the keyboard
        // focus to another window is not a deactivation.
        connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
            if (v == QWindow::Minimized || v == QWindow::Hidden)
                onExitApplication();
        });
        window->installEventFilter(this);
    }
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // The inactive state is left out on purpose of this test: an application that is still
            // visible but has lost the focus goes on running.
            if (s == Qt::ApplicationSuspended || s == Qt::ApplicationHidden)
                onExitApplication();
        });
#endif
}

bool velunor::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window is the application exiting: the exit sequence ends it.
    // Once quitting, the close that the application's quit sends must go through.
    if (watched == m_window && event->type() == QEvent::Close && !m_quitting) {
        // Ignoring the event keeps the window open during the delay, and returning true keeps it
        // from the window's own handler.
        event->ignore();
        onExitApplication();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
