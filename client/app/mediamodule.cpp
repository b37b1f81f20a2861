/*
 * Loads the media library on first need and hands out its two entry points: one makes media
 * connections, the other equips the photo taker. Both go through entries(), which searches the
 * candidate places once and keeps the result, a failure included, for the life of the process.
 * Without a library, connection() still returns a link, one that reports itself lost, so callers
 * need no null check for that case.
 */
#include "mediamodule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMediaModule, "velunor.mediamodule")

namespace {

using NewFactory = MediaFactory *(*)();
using Equip = void (*)(Prise_de_Photo &);

struct Entries {
    MediaFactory *factory = nullptr;
    Equip equip = nullptr;
};

bool s_loaded = false;

/// Beside the program, then in the installed layout's library folder, then where the build
/// made it.
Entries load()
{
    // Qt derives this folder from the application object, which must therefore exist before the
    // first call of entries().
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList places { dir + QStringLiteral("/velunor_media"),
        dir + QStringLiteral("/" VELUNOR_MODULE_DIR "/velunor_media"),
        QStringLiteral(VELUNOR_MEDIA_BUILT) };
    QStringList errors;
    for (const QString &place : places) {
        // Destroying a QLibrary does not unload what it loaded, so the pointers resolved below
        // stay valid after this local object is gone.
        QLibrary library(place);
        if (!library.load()) {
            errors << library.errorString();
            continue;
        }
        const auto newFactory
            = reinterpret_cast<NewFactory>(library.resolve("velunorMediaFactory"));
        const auto equip = reinterpret_cast<Equip>(library.resolve("velunorEquipPhotoSources"));
        // A library that offers only one of the two entry points is passed over and the next place
        // is tried.
        if (newFactory && equip) {
            s_loaded = true;
            return { newFactory(), equip };
        }
        qCWarning(lcMediaModule) << "media module without its entry points:" << place;
    }
    qCWarning(lcMediaModule) << "no media module could be loaded:" << errors;
    return {};
}

const Entries &entries()
{
    // Initialised once, even with several threads calling; a failed load is kept too and not tried
    // again.
    static const Entries loaded = load();
    return loaded;
}

/// A connection when the module is missing: it fails as one to an absent server would.
class UnavailableLink final : public MediaLink {
public:
    using MediaLink::MediaLink;
    void connectTo(const QString &) override
    {
        // Queued, so that lost() comes after connectTo() has returned. m_closed is read when the
        // call runs, not when it is posted: a close() in between silences the signal.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_closed)
                    Q_EMIT lost();
            },
            Qt::QueuedConnection);
    }
    bool isConnected() const override { return false; }
    MediaStream *publishCamera(const QString &, QObject *) override { return nullptr; }
    MediaStream *play(const QString &, QObject *, QSize, Sound) override { return nullptr; }
    void close() override { m_closed = true; }

private:
    bool m_closed = false;
};

} // namespace

namespace mediamodule {

bool loaded()
{
    // Only reports; unlike equipPhotoSources() and connection(), it does not trigger the load.
    return s_loaded;
}

bool equipPhotoSources(Prise_de_Photo &taker)
{
    const Entries &module = entries();
    if (module.equip)
        module.equip(taker);
    return module.equip;
}

} // namespace mediamodule

MediaLink *ModuleMediaFactory::connection(QObject *parent)
{
    MediaFactory *module = entries().factory;
    return module ? module->connection(parent) : new UnavailableLink(parent);
}
