#pragma once

#include <QObject>
#include <QString>

/// Asks the user interface for one picture file. The app has no widgets, so the view answers
/// requested() with its own file dialog and calls choose() or cancel().
class FileChooserRequest : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString filterName READ filterName CONSTANT)
    Q_PROPERTY(QString filterPattern READ filterPattern CONSTANT)
    Q_PROPERTY(QString nameFilter READ nameFilter CONSTANT)
    Q_PROPERTY(QString startFolder READ startFolder NOTIFY requested)
    Q_PROPERTY(bool pending READ isPending NOTIFY pendingChanged)
public:
    using QObject::QObject;

    QString title() const;
    QString filterName() const;
    /// Patterns separated by semicolons, as the filter is written.
    QString filterPattern() const;
    /// The filter in the "Name (*.a *.b)" form that file dialogs take.
    QString nameFilter() const;
    QString startFolder() const { return m_startFolder; }
    bool isPending() const { return m_pending; }

    /// "Pictures" in the home folder if it exists, else "My Pictures" there, else home itself.
    static QString startFolderIn(const QString &home);

    /// Opens a request starting in the given folder.
    void open(const QString &startFolder);

public Q_SLOTS:
    /// Answers with the chosen file, as a local path or a file: URL.
    void choose(const QString &path);
    void cancel();

Q_SIGNALS:
    void requested(const QString &title, const QString &filterName, const QString &filterPattern,
        const QString &startFolder);
    void pendingChanged();
    void chosen(const QString &path);
    void cancelled();

private:
    bool finish();

    QString m_startFolder;
    bool m_pending = false;
};
