#pragma once

#include "medialink.h"
#include "scheduler.h"
#include "settings.h"
#include "transport.h"

#include <memory>

/// What every screen reaches the outside through: the transport, the clock, the settings and
/// the media connections. The application installs the real ones; tests install fakes before
/// building screens.
class Environment {
public:
    static Environment &instance();

    /// `transport` is watched for the end of the session (SessionTransport).
    void install(std::shared_ptr<Transport> transport, std::shared_ptr<Scheduler> scheduler,
        const Settings &settings);

    /// The media connections of the screens from now on (the device's camera by default).
    void installMedia(std::shared_ptr<MediaFactory> media);

    /// Drops the real transport before the application object goes away.
    void release();

    Transport &transport() const { return *m_transport; }
    Scheduler &scheduler() const { return *m_scheduler; }
    const Settings &settings() const { return m_settings; }
    MediaFactory &media() const { return *m_media; }

private:
    Environment();
    std::shared_ptr<Transport> m_transport;
    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<MediaFactory> m_media;
    Settings m_settings;
};
