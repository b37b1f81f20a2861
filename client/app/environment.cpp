#include "environment.h"

#include "httptransport.h"
#include "mediamodule.h"
#include "sessiontransport.h"

Environment &Environment::instance()
{
    static Environment environment;
    return environment;
}

Environment::Environment()
    : m_settings(Settings::atStart())
{
    m_transport = std::make_shared<SessionTransport>(
        std::make_shared<HttpTransport>(m_settings.serviceUrl));
    m_scheduler = std::make_shared<QtScheduler>();
    m_media = std::make_shared<ModuleMediaFactory>();
}

void Environment::installMedia(std::shared_ptr<MediaFactory> media)
{
    m_media = std::move(media);
}

void Environment::install(std::shared_ptr<Transport> transport,
    std::shared_ptr<Scheduler> scheduler, const Settings &settings)
{
    m_transport = std::make_shared<SessionTransport>(std::move(transport));
    m_scheduler = std::move(scheduler);
    m_settings = settings;
}

void Environment::release()
{
    // The accessors dereference these pointers, so transport() and scheduler() may be called again
    // only after another install().
    m_transport.reset();
    m_scheduler.reset();
}
