#include "graphicswarmup.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

namespace graphicswarmup {

void start()
{
    // Where contexts are not to be made off the interface thread, the window's own stays first.
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL
        || !QOpenGLContext::supportsThreadedOpenGL())
        return;
    // A context made and dropped: the driver and its screen stay loaded for the window's own.
    QThread *thread = QThread::create([] {
        QOpenGLContext context;
        context.create();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // An application that quits at once waits for it rather than unloading the driver under it.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread,
        [thread] { thread->wait(); });
    thread->start();
}

} // namespace graphicswarmup
