/*
 * Reads a picture from a local path, with a new QFile for each open() so that readings are
 * independent.
 */
#include "photoplatform.h"

#include <QFile>

FileMediaItem::FileMediaItem(const QString &path, QObject *parent)
    : MediaItem(parent)
    , m_path(path)
{
}

std::unique_ptr<QIODevice> FileMediaItem::open()
{
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}
