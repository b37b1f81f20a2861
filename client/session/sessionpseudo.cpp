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

const QStringList &sessionpseudo::memberKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        const QMetaObject &meta = staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            out << QString::fromLatin1(meta.property(i).name());
        out.removeLast(); // messageprecedent is not part of the member record
        return out;
    }();
    return keys;
}

void sessionpseudo::assign(int index, const QString &value)
{
    if (m_fields[index] == value && m_fields[index].isNull() == value.isNull())
        return;
    m_fields[index] = value;
    const QMetaObject &meta = staticMetaObject;
    meta.property(meta.propertyOffset() + index).notifySignal().invoke(this);
}

void sessionpseudo::copyMemberRecord(const QJsonObject &record)
{
    const QStringList &keys = memberKeys();
    for (int i = 0; i < keys.size(); ++i)
        assign(i, record.contains(keys[i]) ? results::text(record.value(keys[i])) : QString());
}

bool sessionpseudo::ouvrirSession(const QJsonObject &record)
{
    if (record.isEmpty())
        return false;
    copyMemberRecord(record);
    const QString token = record.value(wire::token).toString();
    if (!token.isEmpty())
        Environment::instance().transport().setToken(token.toUtf8());
    return true;
}

QStringList sessionpseudo::photoPathParts(const QString &indice)
{
    const QString padded = u"000"_s + indice;
    return { padded.mid(padded.size() - 4, 2), padded.right(2) };
}

void sessionpseudo::clear()
{
    for (int i = 0; i < 40; ++i)
        assign(i, u""_s);
}
