#pragma once

#include "app/environment.h"
#include "app/screenstack.h"
#include "fakemedia.h"
#include "faketransport.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "virtualclock.h"

#include <QObject>

#include <memory>

/// A fake transport, a virtual clock, a fake media layer and an empty stack for the life of
/// one test.
struct TestEnv {
    std::shared_ptr<FakeTransport> net = std::make_shared<FakeTransport>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<FakeMedia> media = std::make_shared<FakeMedia>();

    TestEnv()
    {
        Environment::instance().install(net, clock,
            { QUrl(QStringLiteral("http://127.0.0.1:1/api/")), QStringLiteral("127.0.0.1"),
                QStringLiteral("Velunor") });
        Environment::instance().installMedia(media);
        ScreenStack::instance().reset();
        closeAlerts();
    }
    ~TestEnv()
    {
        ScreenStack::instance().reset();
        closeAlerts();
    }
    static void closeAlerts()
    {
        for (Alert *a : AlertHost::instance().alerts())
            a->titleWindowClosed();
    }
    /// Opens a screen of that kind and starts its logic as the view would.
    template <typename S> S *open(const QString &kind, const Record &data = {})
    {
        ScreenStack::instance().open(kind, data);
        auto *screen = new S;
        screen->start(ScreenStack::instance().currentData());
        return screen;
    }
};

/// A test of one screen's logic, opened from the menu afresh for each test function: init()
/// calls openFromMenu(), cleanup() calls closeScreen().
template <typename S> class MenuScreenTest : public QObject {
protected:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<S> screen;

    void openFromMenu(const QString &kind)
    {
        env = std::make_unique<TestEnv>();
        ScreenStack::instance().open(QStringLiteral("menu"));
        screen.reset(env->open<S>(kind));
    }
    void closeScreen()
    {
        screen.reset();
        env.reset();
    }
};
