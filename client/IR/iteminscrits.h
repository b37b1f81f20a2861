#pragma once

#include <QObject>
#include <QQmlEngine>

/// The logic of a members list row: the contact caption, which follows the row's member
/// whenever the row is reused for another one.
class iteminscrits : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(IteminscritsRow)
    Q_PROPERTY(QString genre READ genre WRITE setGenre NOTIFY genreChanged)
    /// "Le contacter" for the genre codes 1 and 3, "La contacter" otherwise.
    Q_PROPERTY(QString contact READ contact NOTIFY genreChanged)

public:
    using QObject::QObject;

    QString genre() const { return m_genre; }
    void setGenre(const QString &genre);
    QString contact() const;

Q_SIGNALS:
    void genreChanged();

private:
    QString m_genre;
};
