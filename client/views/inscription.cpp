/*
 * Registers a new member in a chain of steps, each started only when the one before succeeds.
 * valider() normalises the city, runs the local checks and asks the server whether postcode and
 * city agree. verifcodepostal() then adds the index and region from that answer to the entries and
 * asks for the registration. insererinscrits() opens the session from the returned record and goes
 * to the lobby. A failure at a check, the postcode or a taken pseudonym shows an alert and leaves
 * the entries as they are.
 */
#include "inscription.h"

#include "app/ops/signin.h"
#include "app/screens.h"
#include "passwordrule.h"
#include "session/sessionpseudo.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The entries' character rules, each over the whole text.
const QRegularExpression lettersOrDigits(QRegularExpression::anchoredPattern(u"[A-Za-z0-9]*"_s));
const QRegularExpression digitsOnly(QRegularExpression::anchoredPattern(u"[0-9]*"_s));
const QRegularExpression cityCharacters(QRegularExpression::anchoredPattern(u"[A-Za-z \\-]*"_s));

// The patterns are anchored at both ends, so one foreign character fails the text. They also
// accept an empty text, which is why emptiness has its own checks.
bool only(const QString &text, const QRegularExpression &pattern)
{
    return pattern.match(text).hasMatch();
}

// Counts code points, not UTF-16 units: an emoji stored as a surrogate pair counts as 1 here but 2
// in size().
qsizetype characters(const QString &text)
{
    return text.toUcs4().size();
}

// The leading whole number of a text, 0 when it starts with none.
int leadingNumber(const QString &text)
{
    static const QRegularExpression digits(u"^[0-9]+"_s);
    return digits.match(text).captured().toInt();
}

} // namespace

void inscription::created()
{
    m_years = QDate::currentDate().year();
}

void inscription::vouseteshommes()
{
    choose(m_quivousetes, u"1"_s);
}
void inscription::vousetesfemmes()
{
    choose(m_quivousetes, u"2"_s);
}
void inscription::vousrecherchezhommes()
{
    choose(m_quivousrecherchez, u"1"_s);
}
void inscription::vousrecherchezfemmes()
{
    choose(m_quivousrecherchez, u"2"_s);
}

// The code is one of the two choice members, passed by reference; one signal serves both.
void inscription::choose(QString &code, const QString &value)
{
    if (code == value)
        return;
    code = value;
    Q_EMIT choicesChanged();
}

void inscription::valider()
{
    remplacerEspaces();
    const QString failure = firstFailure();
    if (!failure.isEmpty()) {
        alert(failure);
        return;
    }
    ask(ops::verifvillecodepostal(m_codepostal, m_ville),
        [this](const ops::PostcodeCheck &answer) { verifcodepostal(answer); });
}

void inscription::pagedelog()
{
    open(screens::pagelogin);
}

// At most the first four spaces become hyphens, and the entry shows it.
void inscription::remplacerEspaces()
{
    QString ville = m_ville;
    // Each pass finds the next space because the previous one is already a hyphen: "a b c" becomes
    // "a-b-c" after two passes, and the other two find nothing.
    for (int i = 0; i < 4; ++i) {
        const qsizetype space = ville.indexOf(u' ');
        if (space >= 0)
            ville[space] = u'-';
    }
    if (ville == m_ville)
        return;
    m_ville = ville;
    Q_EMIT entriesChanged();
}

QString inscription::firstFailure() const
{
    // Only years are compared: with m_years at 2025, "2007" gives 18 and passes, "2008" gives 17
    // and fails.
    const int age = m_years - leadingNumber(m_annee);
    // Every condition is evaluated while the list is built, so each must cope with empty or
    // malformed entries. The order decides which message wins. The choices are tested with
    // isNull(), which holds until choose() has assigned a code.
    const QList<std::pair<bool, QString>> checks {
        { m_pseudo.isEmpty(), u"Votre pseudo est vide"_s },
        { m_quivousetes.isNull(), u"Vous n'avez pas indiqué si vous êtes un homme ou une femme"_s },
        { m_quivousrecherchez.isNull(),
            u"Vous n'avez pas indiqué si vous recherchez un homme ou une femme"_s },
        { characters(m_pseudo) < 3, u"Votre pseudo est trop court"_s },
        { characters(m_pseudo) > 25, u"Votre pseudo est trop long:25caractères au maximum"_s },
        { !only(m_pseudo, lettersOrDigits),
            u"Votre pseudo ne doit contenir que des lettres sans accent ou des chiffres "_s },
        { !passwordFailure(m_passe).isEmpty(), passwordFailure(m_passe) },
        { m_annee.isEmpty(), u"Votre date de naissance est vide"_s },
        { characters(m_annee) != 4,
            u"Votre annee de naissance doit contenir 4 chiffres: par exemple 1991"_s },
        { !only(m_annee, digitsOnly),
            u"Votre date de naissance ne doit contenir que des chiffres"_s },
        { m_codepostal.isEmpty(), u"Votre codepostal est vide"_s },
        { !only(m_codepostal, digitsOnly),
            u"Votre code postal ne doit contenir que des chiffres"_s },
        { characters(m_codepostal) != 5, u"Votre code postal doit contenir 5 chiffres"_s },
        { m_ville.isEmpty(), u"Votre ville est vide"_s },
        { !only(m_ville, cityCharacters),
            u"Votre ville ne doit contenir que des lettres sans accent"_s },
        { age < 18, u"Vous n'êtes pas majeur,le site est interdit aux mineurs"_s },
    };
    for (const auto &[fails, message] : checks)
        if (fails)
            return message;
    return {};
}

void inscription::verifcodepostal(const ops::PostcodeCheck &answer)
{
    m_indice = answer.indice;
    m_nomregion = answer.nomRegion;
    if (!answer.matches) {
        alert(u"Votre code postal ne correspond pas à la ville  \n que vous mentionnez"_s);
        return;
    }
    ask(ops::insertioninscrits({ m_pseudo, m_passe, m_quivousetes, m_quivousrecherchez, m_annee,
            m_codepostal, m_ville, m_indice, m_nomregion }),
        [this](const ops::Registration &answer) { insererinscrits(answer); });
}

void inscription::insererinscrits(const ops::Registration &answer)
{
    if (answer.taken) {
        alert(u"Ce pseudo existe déjà veuillez en choisir un autre"_s);
        return;
    }
    if (sessionpseudo::instance().ouvrirSession(answer.record))
        open(screens::login);
}
