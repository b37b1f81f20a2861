/*
 * Keeps photos as files in two levels of directories picked by the member number, with the photo
 * number as file name. save and remove take the path from relativeUrl, while fileFor rebuilds it
 * from the parts of an address, so a change of layout must touch both. The constructor creates the
 * root and draws the placeholder if it is absent. cleaned only checks and rewrites bytes; it
 * stores nothing.
 */
#include "photostore.h"

#include "boundedjpeg.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

PhotoStore::PhotoStore(const QString &dataDir)
    : m_root(QDir(dataDir).filePath(u"photos"_s))
{
    QDir().mkpath(m_root);
    if (!QFile::exists(placeholderFile())) {
        // A neutral silhouette for members without a photo.
        QImage image(150, 150, QImage::Format_RGB32);
        image.fill(QColor(0xd8, 0xd8, 0xe0));
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x9a, 0x9a, 0xa8));
        painter.drawEllipse(QPoint(75, 55), 28, 28);
        painter.drawEllipse(QPoint(75, 150), 55, 55);
        painter.end();
        image.save(placeholderFile(), "JPEG", 85);
    }
}

PhotoStore::PathParts PhotoStore::pathParts(qint64 member)
{
    // Padding gives small numbers four digits: 7 becomes 0007, so chiffre1 is 07 and chiffre2 is
    // 00. For 12305 they are 05 and 23.
    const QString padded = u"000"_s + QString::number(member);
    return { padded.right(2), padded.right(4).left(2) };
}

std::optional<QByteArray> PhotoStore::cleaned(const QByteArray &bytes)
{
    const BoundedJpeg::Limits limits { MaxSide, MaxScans, DecodeBudgetMs };
    if (bytes.size() > MaxBytes || BoundedJpeg::precheck(bytes, limits) != BoundedJpeg::Fault::None)
        return std::nullopt;
    BoundedJpeg::Fault fault;
    return BoundedJpeg::rewrite(bytes, &fault, limits);
}

QString PhotoStore::relativeUrl(qint64 member, qint64 photo)
{
    const PathParts parts = pathParts(member);
    return u"photos/%1/%2/%3.jpg"_s.arg(parts.chiffre2, parts.chiffre1).arg(photo);
}

bool PhotoStore::save(qint64 member, qint64 photo, const QByteArray &bytes) const
{
    // mid(7) drops the leading "photos/", which m_root already ends with.
    const QString path = QDir(m_root).filePath(relativeUrl(member, photo).mid(7));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial photo under the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void PhotoStore::remove(qint64 member, qint64 photo) const
{
    QFile::remove(QDir(m_root).filePath(relativeUrl(member, photo).mid(7)));
}

std::optional<QString> PhotoStore::fileFor(
    const QString &c2, const QString &c1, const QString &name) const
{
    // The parts come from an address: with digits only, no slash or ".." can lead the path out of
    // m_root.
    static const QRegularExpression twoDigits(u"^[0-9]{2}$"_s);
    static const QRegularExpression fileName(u"^[0-9]{1,18}\\.jpg$"_s);
    if (!twoDigits.match(c2).hasMatch() || !twoDigits.match(c1).hasMatch()
        || !fileName.match(name).hasMatch())
        return std::nullopt;
    const QString path = QDir(m_root).filePath(c2 + u'/' + c1 + u'/' + name);
    return QFile::exists(path) ? std::optional<QString>(path) : std::nullopt;
}

QString PhotoStore::placeholderFile() const
{
    return QDir(m_root).filePath(u"defaut.jpg"_s);
}
