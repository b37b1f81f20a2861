#include "inscription.h"

#include "pagelogin.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The entries' character rules, each over the whole text.
const QRegularExpression lettersOrDigits(QRegularExpression::anchoredPattern(u"[A-Za-z0-9]*"_s));
const QRegularExpression digitsOnly(QRegularExpression::anchoredPattern(u"[0-9]*"_s));
const QRegularExpression cityCharacters(QRegularExpression::anchoredPattern(u"[A-Za-z \\-]*"_s));

bool only(const QString &text, const QRegularExpression &pattern)
{
    return pattern.match(text).hasMatch();
}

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
    request("verifvillecodepostal", { { u"codepostal"_s, m_codepostal }, { u"ville"_s, m_ville } },
        [this](const QByteArray &body) { verifcodepostal(body); });
}

void inscription::pagedelog()
{
    open(u"pagelogin"_s);
}

// At most the first four spaces become hyphens, and the entry shows it.
void inscription::remplacerEspaces()
{
    QString ville = m_ville;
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
    const int age = m_years - leadingNumber(m_annee);
    const QList<std::pair<bool, QString>> checks {
        { m_pseudo.isEmpty(), u"Votre pseudo est vide"_s },
        { m_quivousetes.isNull(), u"Vous n'avez pas indiqué si vous êtes un homme ou une femme"_s },
        { m_quivousrecherchez.isNull(),
            u"Vous n'avez pas indiqué si vous recherchez un homme ou une femme"_s },
        { characters(m_pseudo) < 3, u"Votre pseudo est trop court"_s },
        { characters(m_pseudo) > 25, u"Votre pseudo est trop long:25caractères au maximum"_s },
        { !only(m_pseudo, lettersOrDigits),
            u"Votre pseudo ne doit contenir que des lettres sans accent ou des chiffres "_s },
        { !only(m_passe, lettersOrDigits),
            u"Votre passe ne doit contenir que des lettres sans accent ou des chiffres "_s },
        { m_passe.isEmpty(), u"Votre mot de passe est vide"_s },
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

void inscription::verifcodepostal(const QByteArray &body)
{
    const QJsonObject result = results::jsonObject(body);
    m_indice = results::text(result.value(u"indice"_s)).toInt();
    m_nomregion = results::text(result.value(u"nom_region"_s));
    if (!results::looseEquals(result.value(u"rows"_s), 1)) {
        alert(u"Votre code postal ne correspond pas à la ville  \n que vous mentionnez"_s);
        return;
    }
    request("insertioninscrits",
        { { u"pseudo"_s, m_pseudo }, { u"passe"_s, m_passe }, { u"genre"_s, m_quivousetes },
            { u"cherche"_s, m_quivousrecherchez }, { u"annee"_s, m_annee },
            { u"codepostal"_s, m_codepostal }, { u"ville"_s, m_ville },
            { u"indice"_s, QString::number(m_indice) }, { u"nomregion"_s, m_nomregion } },
        [this](const QByteArray &body) { insererinscrits(body); });
}

void inscription::insererinscrits(const QByteArray &body)
{
    const QJsonObject result = results::jsonObject(body);
    if (results::greaterThanZero(result.value(u"rows"_s))) {
        alert(u"Ce pseudo existe déjà veuillez en choisir un autre"_s);
        return;
    }
    if (pagelogin::ouvrirSession(result))
        open(u"login"_s);
}

// A request that keeps the busy state until its answer or its failure.
void inscription::request(const char *name, const Params &params, const Handler &handler)
{
    setPending(m_pending + 1);
    send(
        name, params,
        [this, handler](const QByteArray &body) {
            setPending(m_pending - 1);
            handler(body);
        },
        [this] { setPending(m_pending - 1); });
}

void inscription::setPending(int pending)
{
    const bool wasBusy = isBusy();
    m_pending = pending;
    if (wasBusy != isBusy())
        Q_EMIT busyChanged();
}
