/*
 * Loads the codec module on the first request for an encoder or decoder and keeps its two entry
 * points for the rest of the process. Both factories go through module(), which searches under a
 * mutex, and each returns null when its entry point was not found.
 */
#include "codecs.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>

Q_LOGGING_CATEGORY(lcMedia, "velunor.media")

namespace {

using NewEncoder = MediaEncoder *(*)(const std::atomic_bool &);
using NewDecoder = MediaDecoder *(*)(const std::atomic_bool &);

struct Module {
    NewEncoder newEncoder = nullptr;
    NewDecoder newDecoder = nullptr;
};

QMutex s_mutex;
std::atomic_bool s_loaded = false;

/// Beside the program first, then in the installed layout's library folder, else where the
/// build made it.
const Module &module()
{
    static Module loaded;
    QMutexLocker lock(&s_mutex); // streams start on threads of their own
    // Tested under the lock, so that a stream starting during another's search waits for its
    // result instead of searching too.
    if (s_loaded)
        return loaded;
    QStringList places;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        places << dir + QStringLiteral("/velunor_codecs")
               << dir + QStringLiteral("/" VELUNOR_MODULE_DIR "/velunor_codecs");
    }
    places << QStringLiteral(VELUNOR_CODECS_BUILT);
    for (const QString &place : places) {
        QLibrary library(place);
        if (!library.load())
            continue;
        // The pointers stay valid after `library` goes out of scope, because QLibrary's destructor
        // does not unload the module.
        loaded.newEncoder = reinterpret_cast<NewEncoder>(library.resolve("velunorNewEncoder"));
        loaded.newDecoder = reinterpret_cast<NewDecoder>(library.resolve("velunorNewDecoder"));
        if (loaded.newEncoder && loaded.newDecoder)
            break;
        qCWarning(lcMedia) << "codec module without its entry points:" << place;
    }
    if (!loaded.newEncoder || !loaded.newDecoder)
        qCWarning(lcMedia) << "no codec module found in" << places;
    // Set after a failed search too: the places are tried once per process, and later calls get
    // the same result.
    s_loaded = true;
    return loaded;
}

} // namespace

namespace codecs {

std::unique_ptr<MediaEncoder> newEncoder(const std::atomic_bool &abort)
{
    const Module &m = module();
    return std::unique_ptr<MediaEncoder>(m.newEncoder ? m.newEncoder(abort) : nullptr);
}

std::unique_ptr<MediaDecoder> newDecoder(const std::atomic_bool &abort)
{
    const Module &m = module();
    return std::unique_ptr<MediaDecoder>(m.newDecoder ? m.newDecoder(abort) : nullptr);
}

bool loaded()
{
    return s_loaded;
}

} // namespace codecs
