#include "localities.h"

#include "communes.h"
#include "storage/database.h"
#include "storage/sql.h"

namespace Localities {

Match find(Database &db, const QString &postcode, const QString &town)
{
    const Communes::Commune *c = Communes::shipped().find(postcode.trimmed(), town);
    if (!c)
        return {};
    // Serving threads may name the same commune at once: the unique index keeps one row.
    db.run(Sql::keepLocality,
        { c->postcode, Communes::townKey(c->name), c->name, c->departement, c->region,
            c->regionCode, c->code });
    const QVariant id = db.scalar(Sql::localityOfCommune, { c->postcode, c->code });
    if (!id.isValid())
        return {};
    return { 1, id.toLongLong(), c->region, c->regionCode };
}

} // namespace Localities
