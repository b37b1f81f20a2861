#include "contact.h"

#include "app/screenstack.h"

using namespace Qt::StringLiterals;

namespace {

// Codes are compared loosely: the text "3" counts as the number 3.
bool greaterThanTwo(const QJsonValue &value)
{
    bool ok = value.isDouble();
    const double number = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
    return ok && number > 2;
}

} // namespace

void contact::retourpageprecedente()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    stopHeartbeat();
    ScreenStack::instance().back();
}

void contact::infoconnecte()
{
    lecontacter(u"texte"_s);
}

void contact::duodemande()
{
    lecontacter(u"duo"_s);
}

void contact::lecontacter(const QString &mode)
{
    if (!isLive())
        return;
    // Read when the answer arrives: the later tap decides if both are pending.
    m_duooumesstext = mode;
    ask(u"lecontacterlive"_s, [this](const QByteArray &body) { resultatlecontacter(body); });
}

void contact::resultatlecontacter(const QByteArray &body)
{
    const QJsonObject result = results::jsonObject(body);
    const bool duo = m_duooumesstext == u"duo"_s;
    if (!duo && results::looseEquals(result[u"lu"_s], 1)) {
        alert(u"Votre correspondant n'a pas encore lu votre dernier message"_s);
        return leave(u"login"_s);
    }
    if (duo && results::greaterThanZero(result[u"dejaduo"_s])) {
        alert(u"Vous avez déjà fait une demande de duo à "_s + pseudo()
            + u" .Attendez qu'il l'accepte.S'il la refuse vous en serez informé"_s);
        return leave(u"login"_s);
    }
    if (duo && results::looseEquals(result[u"dejaduo"_s], 0)) {
        ask(u"demandeduolive"_s, [this](const QByteArray &body) { resultatdemandeduo(body); });
        return;
    }
    leave(u"textarea"_s);
}

void contact::resultatdemandeduo(const QByteArray &body)
{
    const QJsonObject result = results::jsonObject(body);
    if (results::greaterThanZero(result[u"dejaduo"_s])) {
        alert(u"Vous avez déjà fait une demande de duo à votre correspondant.Attendez qu'il "
              "l'accepte s'il la refuse vous en serez informé"_s);
        return;
    }
    if (greaterThanTwo(result[u"nbreduo"_s]))
        return leave(u"plusdetroisdemandesduo"_s); // the new request is not placed
    if (results::greaterThanZero(result[u"duoencours"_s])) {
        alert(u"Votre correspondant est déjà en duo"_s);
        return;
    }
    alert(u"Votre demande de duo a été envoyé"_s);
    leave(u"login"_s);
}

void contact::ask(const QString &operation, const Handler &handler)
{
    // The member may tap again meanwhile; the view only shows that an answer is awaited.
    setPending(+1);
    send(
        operation, { { u"pseudo"_s, pseudo() } },
        [this, handler](const QByteArray &body) {
            setPending(-1);
            handler(body);
        },
        [this] { setPending(-1); });
}

void contact::setPending(int change)
{
    const bool wasBusy = isBusy();
    m_pending += change;
    if (wasBusy != isBusy())
        Q_EMIT busyChanged();
}

void contact::leave(const QString &kind)
{
    stopHeartbeat();
    open(kind, kind == u"login"_s ? Record {} : m_data);
}
