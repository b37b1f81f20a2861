#pragma once

#include <QString>

/// Holds the SQLite data file for one process: SQLite's own locking keeps concurrent writers
/// from corrupting it, but not two servers from each keeping their presence and caches apart
/// over one file. The lock (flock on a file beside the data) goes with the process, even when
/// it is killed.
class DataLock {
public:
    DataLock() = default;
    ~DataLock();
    DataLock(const DataLock &) = delete;
    DataLock &operator=(const DataLock &) = delete;

    /// False with `error` set when another process holds the data folder.
    bool acquire(const QString &dataDir, QString *error);

private:
    int m_fd = -1;
};
