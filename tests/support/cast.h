#pragma once

#include "app/httptransport.h"
#include "app/ops/call.h"
#include "app/ops/signin.h"
#include "app/scheduler.h"
#include "app/screen.h"
#include "app/screenstack.h"
#include "serverprocess.h"

#include <QJsonObject>

#include <memory>
#include <vector>

class QQmlApplicationEngine;
class messagedirectlive;

/// Several members of the real reference server in one test process: the server on a free
/// loopback port, each member with a transport of his own, signed up through the declared
/// operation, and the screens a test opens as their views would. A test class derives from
/// it (after QObject) and runs each step as one member with as().
class Cast {
public:
    /// How long a step may take to reach the server and back.
    static constexpr int Wait = 10000;

    struct Member {
        QString pseudo;
        std::shared_ptr<HttpTransport> net;
        QJsonObject record = {}; ///< the record the registration answered, token included
    };

    explicit Cast(const QStringList &serverArguments = defaultArguments());
    /// Over a server that runs already at that address (the bad-network bed's).
    explicit Cast(const QUrl &service);
    ~Cast();

    ServerProcess &server() { return m_server; }
    /// Registers a new member (password "secret1", Rennes) and keeps his token.
    Member join(const QString &pseudo, const QString &genre = QStringLiteral("1"));
    Member join(const ops::NewMember &form);
    /// The registration form join() sends, for a test that needs another town or search.
    static ops::NewMember newcomer(
        const QString &pseudo, const QString &genre = QStringLiteral("1"));
    /// A client of its own that has not signed in, for the screens a test drives.
    Member newcomerClient() const
    {
        return { {}, std::make_shared<HttpTransport>(m_server.serviceUrl()) };
    }
    /// Installs the member's transport and pseudonym, as if this process were his client.
    void as(const Member &member);
    /// The body of the answer, or empty when none came within Wait.
    QByteArray call(const Member &member, const Request &request);
    /// A request put together by the test, such as a partial profile change.
    QByteArray call(const Member &member, const Operation &operation, const Params &params = {})
    {
        return call(member, Request { operation, params });
    }
    template <typename Answer> Answer call(const Member &member, const ops::Call<Answer> &op)
    {
        return op.decode(call(member, op.request));
    }

    /// Opens a screen of that kind as the view would, for the member installed.
    template <typename S> S *open(const QString &kind, const Record &data = {})
    {
        ScreenStack::instance().open(kind, data);
        return adopt<S>();
    }
    /// Makes the screen that the stack now shows.
    template <typename S> S *adopt()
    {
        auto *screen = new S;
        m_screens.emplace_back(screen);
        screen->start(ScreenStack::instance().currentData());
        return screen;
    }
    /// The member's row as the lobby hands it to his contact card.
    static Record lobbyRow(const Member &member);
    /// The live message list of `member`, installed, once loaded.
    messagedirectlive *messages(const Member &member);
    /// The texts that the list's rows show.
    static QStringList infos(messagedirectlive *list);

    /// The message of the alert shown last, or empty.
    static QString lastAlert();
    static void closeAlerts();
    /// Loads the client's main window as the program does, over the member installed; false
    /// when it did not load.
    bool showMainWindow();
    /// Closes it and releases the environment, at the end of the test case.
    void closeMainWindow();

    /// Empties the stack, closes the alerts and drops the screens: between two test functions.
    void reset();

private:
    static QStringList defaultArguments();

    ServerProcess m_server;
    std::shared_ptr<QtScheduler> m_scheduler = std::make_shared<QtScheduler>();
    std::vector<std::unique_ptr<Screen>> m_screens;
    std::unique_ptr<QQmlApplicationEngine> m_window;
};
