#include "worker.h"

#include "config.h"
#include "domain/duos.h"
#include "domain/members.h"
#include "httpfront.h"
#include "storage/database.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Answers are small and written in pieces: without TCP_NODELAY the last piece can wait for the
// client's delayed acknowledgement.
class LowDelayServer final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        addPendingConnection(socket);
    }
};

} // namespace

Worker::Worker() = default;

Worker::~Worker()
{
    m_front.reset();
    m_services.reset();
    m_duos.reset();
    m_members.reset();
    m_db.reset();
}

bool Worker::setUp(const Shared &shared, int fd, Handler handler, QString *error)
{
    m_db = Database::open(shared.config, error);
    if (!m_db)
        return false;
    m_members = std::make_unique<Members>(*m_db, shared.config.publicUrl);
    m_duos = std::make_unique<Duos>(*m_db, shared.presence, shared.clock);
    m_services.reset(new Services { shared.config, shared.clock, *m_db, shared.presence,
        shared.tokens, shared.passwords, shared.photos, *m_members, *m_duos, this });
    m_front = std::make_unique<HttpFront>(
        [this, handler](const QHttpServerRequest &req, const Respond &respond) {
            handler(*this, req, respond);
        });
    auto *listener = new LowDelayServer(m_front.get());
    if (!listener->setSocketDescriptor(fd)) {
        *error = listener->errorString();
        return false;
    }
    m_front->bind(listener);
    return true;
}
