/*
 * Keeps each request with its reply object and lets the test decide the outcome. send() only
 * records; reply() and fail() pick a request through pending() and emit the signal synchronously,
 * so the screen has reacted when they return.
 */
#include "faketransport.h"

#include <algorithm>

namespace {

class FakeReply final : public Reply {
public:
    // Only marks the reply, which pending() then passes over.
    void abort() override { setProperty("aborted", true); }
};

} // namespace

FakeTransport::~FakeTransport()
{
    // Requests nobody owns (fire-and-forget) end with the fake, as a real one's would by
    // its deadline; those of a screen end with the screen.
    for (const Sent &s : std::as_const(m_sent))
        if (s.reply && !s.reply->parent())
            delete s.reply.data();
}

Reply *FakeTransport::send(const Request &request)
{
    // Created without a parent: the caller takes it over, or the destructor deletes it.
    auto *reply = new FakeReply;
    m_sent.append({ request, reply });
    return reply;
}

QStringList FakeTransport::names() const
{
    QStringList out;
    for (const Sent &s : m_sent)
        out << s.request.operation.name;
    return out;
}

int FakeTransport::count(const QString &name) const
{
    return int(names().count(name));
}

const FakeTransport::Sent *FakeTransport::last(const QString &name) const
{
    // The result points into the list, so it must not be kept across another send() or clear().
    auto it = std::find_if(m_sent.rbegin(), m_sent.rend(),
        [&](const Sent &s) { return s.request.operation.name == name; });
    return it == m_sent.rend() ? nullptr : &*it;
}

QString FakeTransport::param(const Sent &sent, const QString &key) const
{
    for (const auto &[k, v] : sent.request.params)
        if (k == key)
            return v;
    return {};
}

Reply *FakeTransport::pending(const QString &name) const
{
    // With two requests of one name open, the first answer goes to the second request, the next to
    // the first, and a third finds none.
    for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it)
        if (it->request.operation.name == name && !it->aborted()
            && !it->reply->property("answered").toBool())
            return it->reply;
    return nullptr;
}

bool FakeTransport::reply(const QString &name, const QByteArray &body)
{
    Reply *r = pending(name);
    if (!r)
        return false;
    // Marked before the signal, so a handler that sends or answers again cannot meet this request
    // as pending.
    r->setProperty("answered", true);
    Q_EMIT r->finished(body);
    return true;
}

bool FakeTransport::fail(const QString &name, const Failure &failure)
{
    Reply *r = pending(name);
    if (!r)
        return false;
    r->setProperty("answered", true);
    Q_EMIT r->failed(failure);
    return true;
}
