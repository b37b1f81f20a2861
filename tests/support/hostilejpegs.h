#pragma once

#include <QByteArray>
#include <QImage>

/// JPEG files that a hostile member could send, made in memory with libjpeg.
namespace HostileJpegs {

/// A grey gradient with some texture, so that every coefficient band has something in it.
QImage texture(int width, int height);
/// A sequential file, as a phone or the client writes it.
QByteArray plain(const QImage &picture, int quality = 85);
/// A legal progressive grey file of 128 scans: every coefficient sent alone, in two steps.
QByteArray manyScans(const QImage &picture);
/// A progressive file whose last scan is repeated: each copy costs one more pass over the whole
/// picture, for a few dozen bytes.
QByteArray repeatedLastScan(const QImage &picture, int repeats);
/// The file with an EXIF block holding a GPS position, a comment and bytes after its end.
QByteArray withGpsCommentAndTrailer(const QByteArray &jpeg);
/// The file with the sides in its frame header changed, its data left as it was.
QByteArray declaringSize(const QByteArray &jpeg, int width, int height);

inline constexpr char GpsComment[] = "chez moi, 48.85 N 2.35 E";
inline constexpr char Trailer[] = "TRAILING-BYTES-AFTER-THE-END";

} // namespace HostileJpegs
