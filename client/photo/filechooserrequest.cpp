/*
 * Carries a request for a picture file to the view and brings back its answer. open() marks the
 * request pending and emits requested(); choose() and cancel() both go through finish(), which
 * lets only the first answer pass and clears the pending state before chosen() or cancelled() goes
 * out.
 */
#include "filechooserrequest.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

QString FileChooserRequest::title() const
{
    return u"Choisissez une photo"_s;
}

QString FileChooserRequest::filterName() const
{
    return u"JPEGs"_s;
}

QString FileChooserRequest::filterPattern() const
{
    return u"*.jpg;*.jpeg"_s;
}

QString FileChooserRequest::nameFilter() const
{
    return u"%1 (%2)"_s.arg(filterName(), filterPattern().split(u';').join(u' '));
}

QString FileChooserRequest::startFolderIn(const QString &home)
{
    const QDir dir(home);
    for (const QString &name : { u"Pictures"_s, u"My Pictures"_s }) {
        if (dir.exists(name) && QFileInfo(dir.filePath(name)).isDir())
            return dir.filePath(name);
    }
    return home;
}

void FileChooserRequest::open(const QString &startFolder)
{
    m_startFolder = startFolder;
    // Opening again while pending emits requested() with the new folder, but one answer then
    // settles both calls.
    if (!m_pending) {
        m_pending = true;
        Q_EMIT pendingChanged();
    }
    Q_EMIT requested(title(), filterName(), filterPattern(), m_startFolder);
}

void FileChooserRequest::choose(const QString &path)
{
    if (!finish())
        return;
    const QUrl url(path);
    Q_EMIT chosen(url.isLocalFile() ? url.toLocalFile() : path);
}

void FileChooserRequest::cancel()
{
    if (finish())
        Q_EMIT cancelled();
}

// Late or repeated answers from the view are dropped: one request, one answer.
bool FileChooserRequest::finish()
{
    if (!m_pending)
        return false;
    m_pending = false;
    Q_EMIT pendingChanged();
    return true;
}
