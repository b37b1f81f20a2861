#include "memberset.h"

#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QStringList &firstNames()
{
    static const QStringList names { u"Camille"_s, u"Lucie"_s, u"Manon"_s, u"Lea"_s, u"Chloe"_s,
        u"Emma"_s, u"Ines"_s, u"Sarah"_s, u"Julie"_s, u"Anais"_s, u"Clara"_s, u"Marie"_s,
        u"Laura"_s, u"Pauline"_s, u"Oceane"_s, u"Justine"_s, u"Elodie"_s, u"Margaux"_s, u"Lucas"_s,
        u"Hugo"_s, u"Theo"_s, u"Nathan"_s, u"Louis"_s, u"Paul"_s, u"Maxime"_s, u"Antoine"_s,
        u"Thomas"_s, u"Julien"_s, u"Nicolas"_s, u"Romain"_s, u"Kevin"_s, u"Quentin"_s,
        u"Alexandre"_s, u"Baptiste"_s, u"Florian"_s, u"Mathieu"_s, u"Yann"_s, u"Gaelle"_s,
        u"Sandrine"_s, u"Nadia"_s };
    return names;
}

const char *const syllables[] = { "an", "be", "ca", "do", "el", "fi", "ga", "hu", "is", "jo", "ka",
    "lu", "ma", "ne", "ol", "pa", "ri", "so", "ta", "vi", "xa", "yo", "ze", "qu" };

QString code(QRandomGenerator &rng, int count)
{
    // One profile in five leaves the attribute out.
    return rng.bounded(5) == 0 ? QString() : QString::number(1 + rng.bounded(count));
}

} // namespace

namespace MemberSet {

QString pseudonym(int i)
{
    QRandomGenerator rng(quint32(i) * 2654435761u + 17);
    // Half are a first name and digits, half made-up words; the number keeps them unique.
    QString name;
    if (i % 2 == 0) {
        name = firstNames().at(rng.bounded(int(firstNames().size())));
    } else {
        for (int s = 2 + rng.bounded(3); s > 0; --s)
            name += QLatin1StringView(syllables[rng.bounded(int(std::size(syllables)))]);
        name[0] = name[0].toUpper();
    }
    return name + QString::number(i);
}

Profile profile(int i, int localities)
{
    QRandomGenerator rng(quint32(i) * 40503u + 99);
    Profile p;
    p.genre = i % 2 == 0 ? u"2"_s : u"1"_s;
    // The profile editor's codes (the filters offer one more for hair and eyes: "Autre").
    p.cheveux = code(rng, 7);
    p.yeux = code(rng, 5);
    p.fumeur = code(rng, 2);
    p.matrimoniale = code(rng, 5);
    p.religion = code(rng, 10);
    p.enfants = code(rng, 2);
    p.birthYear = 1945 + rng.bounded(62); // 18 to 80 years old
    p.locality = rng.bounded(localities);
    p.photo = rng.bounded(2) == 0;
    return p;
}

} // namespace MemberSet
