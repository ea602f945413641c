#pragma once

#include "services/journaline/journaline_renderer_host.h"
#include "services/service_provider.h"

class HtmlTemplate;

namespace ZTV {

/// The Journaline news service (user application type 0x44A): the service layer creates it for every
/// Journaline component and hands it the component's MSC data groups on the stick thread; the HTTP threads
/// ask it for the pages, images, KML and version answers under its request path. The decoded objects are
/// kept in the cache "last.ztv" of its display id from one run to the next.
class ServiceJournaline : public ServiceProvider {
    Q_OBJECT

public:
    explicit ServiceJournaline(ServiceInfo& info);
    ~ServiceJournaline() override;

    /// One MSC data group; runs on the stick thread.
    bool handlePacket(const unsigned char* data, const int& length) override;
    /// The renderer tracks its changes itself.
    void markDirty() override {}

    bool httpAjaxRequest(const HttpRequest& request, HttpResponse& response) override;
    bool handle(const HttpRequest& request, HttpResponse& response) override;

    /// Installed as the Journaline pages' prepare callback: fills the application's values and the record of
    /// the service whose request is being rendered.
    static void prepareTemplate(::HtmlTemplate* page);

private:
    JournalineRendererHost::Reply render(const HttpRequest& request, const QString* theme);
    QString cacheFolder() const;

    JournalineRendererHost host_;
};

} // namespace ZTV
