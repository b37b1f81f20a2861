/*
 * Derives the contact caption from the genre on each read; one change signal refreshes both
 * properties.
 */
#include "iteminscrits.h"

#include "app/genre.h"

using namespace Qt::StringLiterals;

void iteminscrits::setGenre(const QString &genre)
{
    if (genre == m_genre)
        return;
    m_genre = genre;
    Q_EMIT genreChanged();
}

QString iteminscrits::contact() const
{
    return genre::masculin(m_genre) ? u"Le contacter"_s : u"La contacter"_s;
}
