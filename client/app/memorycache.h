#pragma once

#include <QAbstractNetworkCache>
#include <QCache>
#include <QHash>
#include <QMutex>
#include <QNetworkCacheMetaData>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>

#include <memory>
#include <optional>

/// Pictures fetched by address, kept in memory for the run, the least recently used going first
/// once the bound is reached. Nothing is written to the device. Shared by the network access
/// managers of every thread that loads pictures, hence the lock.
class MemoryCacheStore {
public:
    static constexpr qint64 DefaultBytes = qint64(16) * 1024 * 1024;

    explicit MemoryCacheStore(qint64 maxBytes = DefaultBytes);

    struct Entry {
        QNetworkCacheMetaData metaData;
        QByteArray body;
    };
    std::optional<Entry> find(const QUrl &url);
    /// False when the body alone is larger than the bound: it is not kept.
    bool insert(const QNetworkCacheMetaData &metaData, const QByteArray &body);
    void updateMetaData(const QNetworkCacheMetaData &metaData);
    bool remove(const QUrl &url);
    void clear();
    qint64 bytes() const;
    qint64 maxBytes() const;

private:
    mutable QMutex m_lock;
    QCache<QUrl, Entry> m_entries;
};

/// The network cache of one network access manager, over the shared store. Only complete
/// answers with status 200 that the server lets be stored are kept.
class MemoryNetworkCache : public QAbstractNetworkCache {
    Q_OBJECT
public:
    explicit MemoryNetworkCache(std::shared_ptr<MemoryCacheStore> store, QObject *parent = nullptr);

    QNetworkCacheMetaData metaData(const QUrl &url) override;
    void updateMetaData(const QNetworkCacheMetaData &metaData) override;
    QIODevice *data(const QUrl &url) override;
    bool remove(const QUrl &url) override;
    qint64 cacheSize() const override;
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
    void insert(QIODevice *device) override;

public Q_SLOTS:
    void clear() override;

private:
    std::shared_ptr<MemoryCacheStore> m_store;
    QHash<QIODevice *, QNetworkCacheMetaData> m_pending;
};

/// Gives the QML engine network access managers whose answers go through one MemoryCacheStore, so
/// that a picture shown again (a list scrolled back, a screen returned to) is not fetched again.
class CachingNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit CachingNetworkFactory(qint64 maxBytes = MemoryCacheStore::DefaultBytes);
    QNetworkAccessManager *create(QObject *parent) override;
    MemoryCacheStore &store() { return *m_store; }

private:
    std::shared_ptr<MemoryCacheStore> m_store;
};
