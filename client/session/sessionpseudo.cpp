/*
 * Fills and updates the one member record of the run. Writes go through assign(), which stores a
 * value by its position and emits the matching change signal only if the value differs.
 * ouvrirSession() copies a whole answer field by field and then gives its token to the transport,
 * so the change signals are sent before the new token is in place.
 */
#include "sessionpseudo.h"

#include "app/environment.h"
#include "app/ops/wire.h"
#include "app/results.h"

#include <QJsonObject>
#include <QMetaMethod>

using namespace Qt::StringLiterals;

sessionpseudo &sessionpseudo::instance()
{
    static auto *record = new sessionpseudo;
    return *record;
}

sessionpseudo *sessionpseudo::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

namespace {

QString keyText(std::string_view key)
{
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

} // namespace

const QStringList &sessionpseudo::memberKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (std::string_view key : MemberRecord::keys)
            out << keyText(key);
        return out;
    }();
    return keys;
}

void sessionpseudo::assign(std::size_t index, const QString &value)
{
    // Null and empty texts compare equal, so the second test lets a field move between no value
    // and an empty one.
    if (m_fields[index] == value && m_fields[index].isNull() == value.isNull())
        return;
    m_fields[index] = value;
    // Each field's change signal is that of the property of the field's name.
    static const QList<QMetaMethod> notifiers = [] {
        QList<QMetaMethod> out;
        QStringList names = memberKeys();
        names << u"messageprecedent"_s;
        for (const QString &name : names) {
            const int property = staticMetaObject.indexOfProperty(name.toLatin1().constData());
            // A key without a property of its name gets an invalid entry: its value is stored, but
            // nothing is signalled.
            out << (property < 0 ? QMetaMethod()
                                 : staticMetaObject.property(property).notifySignal());
        }
        return out;
    }();
    if (notifiers.at(qsizetype(index)).isValid())
        notifiers.at(qsizetype(index)).invoke(this);
}

void sessionpseudo::copyMemberRecord(const QJsonObject &record)
{
    const QStringList &keys = memberKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A missing key removes the field's value, so a record holding only the changed keys would
        // wipe the rest.
        assign(std::size_t(i),
            record.contains(keys[i]) ? results::text(record.value(keys[i])) : QString());
    }
}

bool sessionpseudo::ouvrirSession(const QJsonObject &record)
{
    if (record.isEmpty())
        return false;
    copyMemberRecord(record);
    // An answer without a token leaves the transport's present one in use.
    const QString token = record.value(wire::token).toString();
    if (!token.isEmpty())
        Environment::instance().transport().setToken(token.toUtf8());
    return true;
}

QStringList sessionpseudo::photoPathParts(const QString &indice)
{
    // "7" becomes "0007", which gives "00" and "07"; "305" becomes "000305", whose last four
    // characters give "03" and "05".
    const QString padded = u"000"_s + indice;
    return { padded.mid(padded.size() - 4, 2), padded.right(2) };
}

void sessionpseudo::clear()
{
    // The bound is inclusive because messageprecedent sits just after the member keys.
    for (std::size_t i = 0; i <= MessageprecedentField; ++i)
        assign(i, u""_s);
}
