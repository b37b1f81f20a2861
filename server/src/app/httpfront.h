#pragma once

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpSocket>

#include <functional>
#include <memory>

/// Sends one answer, now or later; a connection closed meanwhile gets nothing.
class Respond {
public:
    Respond(const QHttpServerRequest &request, QTcpSocket *socket,
        QHttpServerResponder (*make)(const QHttpServerRequest &, QTcpSocket *))
        : m_socket(socket)
        , m_close(asksToClose(request))
        , m_responder(std::make_shared<std::unique_ptr<QHttpServerResponder>>(
              std::make_unique<QHttpServerResponder>(make(request, socket))))
    {
    }
    using Hook = std::function<void(const QHttpServerResponse &)>;
    /// A copy that shows the answer to `hook` (after any hook of this one) before sending it,
    /// even when the connection is gone.
    Respond observed(Hook hook) const
    {
        Respond copy = *this;
        copy.m_hook = [before = m_hook, hook = std::move(hook)](const QHttpServerResponse &r) {
            if (before)
                before(r);
            hook(r);
        };
        return copy;
    }
    void operator()(QHttpServerResponse &&response) const
    {
        if (!*m_responder)
            return;
        if (m_hook)
            m_hook(response);
        if (m_socket) {
            if (m_close)
                response.setHeader("Connection", "close");
            response.write(std::move(**m_responder));
            m_responder->reset();
            if (m_close)
                m_socket->disconnectFromHost(); // after what is written has gone
        } else {
            // The responder still points at the deleted connection: never touch it again.
            (void)m_responder->release();
        }
    }

private:
    /// Qt's server keeps every connection open, but a caller that sends `Connection: close`
    /// (nginx-rtmp's notifications, HTTP/1.0) reads the answer up to the connection's end.
    static bool asksToClose(const QHttpServerRequest &request)
    {
        for (const auto &[name, value] : request.headers())
            if (name.compare("connection", Qt::CaseInsensitive) == 0)
                return value.toLower().contains("close");
        return false;
    }

    QPointer<QTcpSocket> m_socket;
    bool m_close = false;
    std::shared_ptr<std::unique_ptr<QHttpServerResponder>> m_responder;
    Hook m_hook;
};

/// The HTTP front: every request goes to one handler, which answers through Respond.
/// (QHttpServer's own QFuture answers keep a reference to a request that is gone by then.)
class HttpFront final : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<void(const QHttpServerRequest &, const Respond &)>;

    explicit HttpFront(Handler handler, QObject *parent = nullptr)
        : QAbstractHttpServer(parent)
        , m_handler(std::move(handler))
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        m_handler(request, Respond(request, socket, &QAbstractHttpServer::makeResponder));
        return true;
    }
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        m_handler(request, Respond(request, socket, &QAbstractHttpServer::makeResponder));
    }

private:
    Handler m_handler;
};
