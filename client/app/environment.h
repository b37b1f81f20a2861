#pragma once

#include "scheduler.h"
#include "settings.h"
#include "transport.h"

#include <memory>

/// What every screen reaches the outside through: the transport, the clock and the settings.
/// The application installs the real ones; tests install fakes before building screens.
class Environment {
public:
    static Environment &instance();

    void install(std::shared_ptr<Transport> transport, std::shared_ptr<Scheduler> scheduler,
        const Settings &settings);

    /// Drops the real transport before the application object goes away.
    void release();

    Transport &transport() const { return *m_transport; }
    Scheduler &scheduler() const { return *m_scheduler; }
    const Settings &settings() const { return m_settings; }

private:
    Environment();
    std::shared_ptr<Transport> m_transport;
    std::shared_ptr<Scheduler> m_scheduler;
    Settings m_settings;
};
