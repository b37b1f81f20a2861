#include "worker.h"

#include "config.h"
#include "domain/duos.h"
#include "domain/members.h"
#include "storage/database.h"

Worker::Worker() = default;

Worker::~Worker()
{
    m_services.reset();
    m_duos.reset();
    m_members.reset();
    m_db.reset();
}

bool Worker::open(const Shared &shared, QString *error)
{
    m_db = Database::open(shared.config, error);
    if (!m_db)
        return false;
    m_members = std::make_unique<Members>(*m_db, shared.config.publicUrl);
    m_duos = std::make_unique<Duos>(*m_db, shared.presence, shared.clock);
    m_services.reset(new Services { shared.config, shared.clock, *m_db, shared.presence,
        shared.tokens, shared.passwords, shared.photos, *m_members, *m_duos, this });
    return true;
}
