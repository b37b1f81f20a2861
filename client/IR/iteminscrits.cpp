/*
 * Reads a row's display texts straight from the stored member map, so setRow() is the one place
 * that changes them and signals it.
 */
#include "iteminscrits.h"

#include "app/genre.h"
#include "app/ops/wire.h"

using namespace Qt::StringLiterals;

void iteminscrits::setRow(const QVariantMap &row)
{
    // An equal row raises no signal, so bindings are not evaluated again.
    if (row == m_row)
        return;
    m_row = row;
    Q_EMIT rowChanged();
}

QString iteminscrits::photo() const
{
    return m_row.value(wire::photo).toString();
}

QString iteminscrits::pseudo() const
{
    return m_row.value(wire::pseudo).toString();
}

QString iteminscrits::region() const
{
    return m_row.value(wire::region).toString();
}

QString iteminscrits::contact() const
{
    return genre::masculin(m_row.value(wire::genre).toString()) ? u"Le contacter"_s
                                                                : u"La contacter"_s;
}
