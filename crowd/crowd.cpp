/*
 * Signs in the members of a table and runs each as a CrowdMember. start reads the credentials
 * file, again if need be; each member with a password then gets its own transport, which receives
 * the session token before the member starts. m_waiting counts the sign-ins not yet settled, and
 * ready goes out when it reaches zero. stop asks the running members to stop and emits finished
 * after the last has reported back.
 */
#include "crowd.h"

#include "app/httptransport.h"
#include "app/media/mediaconnection.h"
#include "app/ops/signin.h"
#include "app/ops/wire.h"
#include "app/rtmpmedia.h"
#include "member.h"

#include <QFile>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int RetryMs = 1000;
constexpr int IncompleteReads = 5;
// What the member's camera shows: its name on the pattern, its band and its tone.
SyntheticSource::Options cameraOf(const Behaviour &b)
{
    return { .size = { 640, 480 }, .toneHz = b.toneHz, .mark = b.mark, .label = b.pseudo };
}
} // namespace

Crowd::Crowd(CrowdTable table, Options options, QObject *parent)
    : QObject(parent)
    , m_table(std::move(table))
    , m_options(std::move(options))
{
}

Crowd::~Crowd() = default;

void Crowd::start()
{
    readCredentials();
}

// Ignores case, unlike the password lookup, where the pseudonym must match the file exactly.
bool Crowd::isCrowd(const QString &pseudo) const
{
    return std::any_of(m_table.members.begin(), m_table.members.end(),
        [&](const Behaviour &b) { return b.pseudo.compare(pseudo, Qt::CaseInsensitive) == 0; });
}

void Crowd::readCredentials()
{
    // The server writes the file on its first start; until then there is nobody to sign in.
    QFile file(m_options.credentials);
    QHash<QString, QString> passwords;
    // A line that does not split into exactly two parts, pseudonym and password, is passed over.
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (const QList<QByteArray> parts = line.trimmed().split(' '); parts.size() == 2)
                passwords.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    const bool complete = std::all_of(m_table.members.begin(), m_table.members.end(),
        [&](const Behaviour &b) { return passwords.contains(b.pseudo); });
    // A file read while the server writes it may be cut short: a few more tries.
    if (passwords.isEmpty() || (!complete && ++m_reads < IncompleteReads)) {
        QTimer::singleShot(RetryMs, this, &Crowd::readCredentials);
        return;
    }
    for (int i = 0; i < m_table.members.size(); ++i) {
        const QString password = passwords.value(m_table.members[i].pseudo);
        if (password.isEmpty()) {
            qCWarning(lcCrowd).noquote() << m_table.members[i].pseudo << "has no credentials";
            continue;
        }
        // One count per member until it is signed in or refused; a failed request keeps its count
        // while it is tried again.
        ++m_waiting;
        signIn(i, password);
    }
    if (m_waiting == 0)
        Q_EMIT ready({});
}

void Crowd::signIn(int index, const QString &password)
{
    if (m_stopping)
        return;
    // The member's transport from now on: it must outlive its replies.
    auto transport = std::make_shared<HttpTransport>(m_options.serviceUrl);
    const auto call = ops::loginpseudo(m_table.members[index].pseudo, password);
    Reply *reply = transport->send(call.request);
    reply->setParent(this);
    connect(reply, &Reply::finished, this, [=, this](const QByteArray &body) {
        reply->deleteLater();
        const ops::SignIn answer = call.decode(body);
        if (answer.usable())
            return started(index, transport, answer.record.value(wire::token).toString().toUtf8());
        qCWarning(lcCrowd).noquote() << m_table.members[index].pseudo << "cannot sign in";
        if (--m_waiting == 0)
            Q_EMIT ready({});
    });
    // The server may not be up yet, or asks to wait (429): try again.
    connect(reply, &Reply::failed, this, [=, this](const Failure &) {
        reply->deleteLater();
        // Naming transport makes [=] capture it, so it lives as long as this connection of the
        // reply.
        Q_UNUSED(transport);
        QTimer::singleShot(RetryMs, this, [=, this] { signIn(index, password); });
    });
}

void Crowd::started(int index, const std::shared_ptr<Transport> &transport, const QByteArray &token)
{
    const Behaviour &b = m_table.members[index];
    transport->setToken(token);
    CrowdLinks links { transport, &m_scheduler, nullptr,
        MediaConnection::address(m_options.mediaHost), nullptr,
        [this](const QString &pseudo) { return !isCrowd(pseudo); } };
    if (m_options.video) {
        // The member's streams carry its own session token, not the process's.
        m_media.push_back(std::make_unique<RtmpMediaFactory>(
            CameraChoice { CameraChoice::Synthetic, cameraOf(b) }, transport));
        // The plain pointer stays good when m_media grows, as only the unique_ptrs move and not
        // the factories.
        links.media = m_media.back().get();
    }
    // The seed depends on the place in the table, not on which sign-in ends first: with table seed
    // 2026, index 3 gets 2026 * 7919 + 3 = 16043897 on each run.
    auto *member = new CrowdMember(b, m_table.seed * 7919u + quint32(index), links, this);
    m_members.append(member);
    member->start();
    qCInfo(lcCrowd).noquote() << b.pseudo << "signed in,"
                              << (b.room ? "in the room" : "in the lobby");
    if (--m_waiting == 0) {
        QStringList pseudos;
        for (const CrowdMember *m : std::as_const(m_members))
            pseudos << m->pseudo();
        Q_EMIT ready(pseudos);
    }
}

void Crowd::stop()
{
    m_stopping = true;
    // Shared with the callbacks, which may run after this call has returned. It starts at the full
    // count, so a member that stops at once cannot end the countdown early.
    auto left = std::make_shared<qsizetype>(m_members.size());
    if (*left == 0) {
        QMetaObject::invokeMethod(this, &Crowd::finished, Qt::QueuedConnection);
        return;
    }
    for (CrowdMember *member : std::as_const(m_members))
        member->stop([this, left] {
            if (--*left == 0)
                Q_EMIT finished();
        });
}
