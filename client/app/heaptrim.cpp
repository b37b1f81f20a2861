#include "heaptrim.h"

#include "environment.h"
#include "scheduler.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0); // every arena, and the free pages inside them, not only the top
#endif
}

} // namespace

HeapTrim::HeapTrim(QObject *parent)
    : QObject(parent)
    , m_release(releaseFreeHeap)
{
}

void HeapTrim::schedule()
{
    if (!m_rest) {
        m_rest = Environment::instance().scheduler().createTimer(RestMs, true, this);
        connect(m_rest, &Timer::timeout, this, [this] { m_release(); });
    }
    m_rest->start();
}
