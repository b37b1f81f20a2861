#pragma once

#include "photorefusals.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// Photo files under <data>/photos/<chiffre2>/<chiffre1>/<number>.jpg, and the checks that
/// an upload must pass before it is kept.
class PhotoStore {
public:
    static constexpr qsizetype MaxBytes = 2 * 1024 * 1024;
    static constexpr int MaxSide = 4096;
    // A progressive file's scans each cost a pass over the whole picture; a camera writes ten.
    static constexpr int MaxScans = 100;
    static constexpr int DecodeBudgetMs = 2000;
    /// A photo's number is never given again, so the file behind its address never changes: a
    /// replaced photo has a new address. The placeholder may change with the server's version.
    static constexpr char PhotoCaching[] = "public, max-age=31536000, immutable";
    static constexpr char PlaceholderCaching[] = "public, max-age=86400";

    explicit PhotoStore(const QString &dataDir);

    struct PathParts {
        QString chiffre1; // the last two digits of the padded member number
        QString chiffre2; // the two before them
    };
    static PathParts pathParts(qint64 member);

    /// The picture of an upload written anew, without metadata or trailing bytes, when the bytes
    /// are a whole JPEG picture of a sensible size that decodes within bounds; nothing otherwise.
    static std::optional<QByteArray> cleaned(const QByteArray &bytes);
    bool save(qint64 member, qint64 photo, const QByteArray &bytes) const;
    void remove(qint64 member, qint64 photo) const;
    /// The file behind a photo address, when the address is well-formed; nothing otherwise.
    std::optional<QString> fileFor(const QString &c2, const QString &c1, const QString &name) const;
    QString placeholderFile() const;
    PhotoRefusals &refusals() { return m_refusals; }
    /// Relative address of a photo, e.g. "photos/03/05/17.jpg".
    static QString relativeUrl(qint64 member, qint64 photo);

private:
    QString m_root;
    PhotoRefusals m_refusals;
};
