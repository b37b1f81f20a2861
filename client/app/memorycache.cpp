/*
 * Keeps fetched pictures in one size-bounded store behind a mutex, with a Qt network cache in
 * front of it for each access manager. A download enters through prepare(), which gives Qt a
 * buffer to write into, and ends in insert(), which passes the finished body to the store, or in
 * remove(), which drops it. The buffers in progress belong to one MemoryNetworkCache and have no
 * lock; only the store is shared between threads.
 */
#include "memorycache.h"

#include "guardedpictures.h"

#include <QBuffer>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcImageCache, "velunor.imagecache")

MemoryCacheStore::MemoryCacheStore(qint64 maxBytes)
{
    m_entries.setMaxCost(maxBytes);
}

// Returns a copy: once the lock is released, another thread may evict the entry, and a pointer to
// it would dangle. The body's bytes are implicitly shared, so the copy is cheap.
std::optional<MemoryCacheStore::Entry> MemoryCacheStore::find(const QUrl &url)
{
    const QMutexLocker locker(&m_lock);
    const Entry *entry = m_entries.object(url); // counts as a use
    return entry ? std::optional<Entry>(*entry) : std::nullopt;
}

bool MemoryCacheStore::insert(const QNetworkCacheMetaData &metaData, const QByteArray &body)
{
    // Only the body counts towards the bound, not the metadata. With the default of 16,777,216
    // bytes, a body of 17,000,000 is refused, and QCache also drops what it held under that
    // address.
    const QMutexLocker locker(&m_lock);
    // QCache drops what it cannot hold, the least recently used first.
    return m_entries.insert(metaData.url(), new Entry { metaData, body }, body.size());
}

void MemoryCacheStore::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    const QMutexLocker locker(&m_lock);
    // An address no longer held is ignored. The lookup counts as a use, so it also delays the
    // entry's eviction.
    if (Entry *entry = m_entries.object(metaData.url()))
        entry->metaData = metaData;
}

bool MemoryCacheStore::remove(const QUrl &url)
{
    const QMutexLocker locker(&m_lock);
    return m_entries.remove(url);
}

void MemoryCacheStore::clear()
{
    const QMutexLocker locker(&m_lock);
    m_entries.clear();
}

qint64 MemoryCacheStore::bytes() const
{
    const QMutexLocker locker(&m_lock);
    return m_entries.totalCost();
}

qint64 MemoryCacheStore::maxBytes() const
{
    const QMutexLocker locker(&m_lock);
    return m_entries.maxCost();
}

MemoryNetworkCache::MemoryNetworkCache(std::shared_ptr<MemoryCacheStore> store, QObject *parent)
    : QAbstractNetworkCache(parent)
    , m_store(std::move(store))
{
}

QNetworkCacheMetaData MemoryNetworkCache::metaData(const QUrl &url)
{
    const auto entry = m_store->find(url);
    return entry ? entry->metaData : QNetworkCacheMetaData();
}

void MemoryNetworkCache::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    m_store->updateMetaData(metaData);
}

QIODevice *MemoryNetworkCache::data(const QUrl &url)
{
    const auto entry = m_store->find(url);
    if (!entry)
        return nullptr;
    auto *buffer = new QBuffer; // the caller owns it
    // The buffer holds its own reference to the bytes, so a reader can finish even if the entry is
    // evicted meanwhile.
    buffer->setData(entry->body);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

bool MemoryNetworkCache::remove(const QUrl &url)
{
    // Qt calls remove() to abandon a download begun with prepare(), so its buffer must go as well
    // as any stored entry. The hash is keyed by device, hence the walk over all of it; erase()
    // already gives the next position, so only the other branch advances.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it.value().url() == url) {
            delete it.key();
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    return m_store->remove(url);
}

qint64 MemoryNetworkCache::cacheSize() const
{
    return m_store->bytes();
}

QIODevice *MemoryNetworkCache::prepare(const QNetworkCacheMetaData &metaData)
{
    // An answer without a status attribute gives 0 here and is refused below.
    const int status
        = metaData.attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Null tells Qt not to store this answer; the download itself goes on.
    if (!metaData.isValid() || !metaData.url().isValid() || !metaData.saveToDisk() || status != 200)
        return nullptr;
    // An answer that names no expiry stays fresh for the run: the file behind a photo address
    // never changes, a replaced photo gets a new number and so a new address.
    QNetworkCacheMetaData kept = metaData;
    // A date the server gave is kept as it is; only a missing one is filled in.
    if (!kept.expirationDate().isValid())
        kept.setExpirationDate(QDateTime::currentDateTimeUtc().addYears(1));
    // The parent frees a buffer still pending when this cache is destroyed.
    auto *buffer = new QBuffer(this);
    buffer->open(QIODevice::WriteOnly);
    m_pending.insert(buffer, kept);
    return buffer;
}

void MemoryNetworkCache::insert(QIODevice *device)
{
    // A device that prepare() did not hand out, or that was already dropped, is left alone and not
    // deleted.
    const auto pending = m_pending.find(device);
    if (pending == m_pending.end())
        return;
    // The cast holds because prepare() puts nothing but QBuffers into m_pending.
    auto *buffer = static_cast<QBuffer *>(device);
    if (!m_store->insert(pending.value(), buffer->data()))
        qCDebug(lcImageCache, "not kept, larger than the cache: %lld bytes", buffer->size());
    m_pending.erase(pending);
    // The device is the cache's to free, whether or not the store kept the body. It goes last, as
    // the body and size are read from it above.
    delete device;
}

void MemoryNetworkCache::clear()
{
    // The hash does not own its keys, so the buffers are deleted before it is emptied. Clearing
    // the store empties it for the other managers that share it too.
    qDeleteAll(m_pending.keyBegin(), m_pending.keyEnd());
    m_pending.clear();
    m_store->clear();
}

CachingNetworkFactory::CachingNetworkFactory(qint64 maxBytes)
    : m_store(std::make_shared<MemoryCacheStore>(maxBytes))
{
}

QNetworkAccessManager *CachingNetworkFactory::create(QObject *parent)
{
    // Called on the engine's loading threads: it only builds objects around the shared store.
    auto *manager = new GuardedPictureNetwork(parent);
    // The manager takes ownership of its cache. Each gets its own, so the unlocked m_pending is
    // not shared between managers, while the pictures are.
    manager->setCache(new MemoryNetworkCache(m_store));
    return manager;
}
