// The server information that every page polls, and the service list after a change, with 200 services.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "common/http/http_request.h"
#include "common/settings/settings.h"
#include "receiver/dab_model.h"
#include "services/service_manager.h"
#include "ztv_resources.h"

namespace {

constexpr int kEnsembles = 4;
constexpr int kServicesPerEnsemble = 50;

ZTV::Ensemble makeEnsemble(int key)
{
    ZTV::Ensemble ensemble;
    ensemble.channelIndex = key;
    ensemble.ensembleId = 0x1000 + key;
    ensemble.label = QStringLiteral("Ensemble %1").arg(key);
    for (int i = 0; i < kServicesPerEnsemble; ++i) {
        ZTV::EnsembleService service;
        service.available = true;
        service.serviceId = key * 0x100 + i;
        service.label = QStringLiteral("Service %1 of %2").arg(i).arg(key);
        service.programmeTypeName = QStringLiteral("Pop Music");
        ZTV::ServiceComponent& primary = service.primary;
        primary.valid = true;
        primary.serviceId = service.serviceId;
        primary.subChId = i;
        primary.bitrate = 12;
        primary.audio.present = true;
        primary.audio.dabPlus = true;
        ZTV::UserApplication slideshow;
        slideshow.valid = true;
        slideshow.type = ZTV::kAppSlideshow;
        primary.userApplications.append(slideshow);
        ensemble.services.append(service);
    }
    return ensemble;
}

/// One service manager with 200 audio services, each with a slideshow, for the whole run.
class Services {
public:
    Services()
    {
        qputenv("HOME", QDir::toNativeSeparators(home_.path()).toUtf8());
        ztvInitResources();
        QCoreApplication::setOrganizationName(QStringLiteral("Zentavio Bench"));
        settings_ = ZTV::Settings::instance();
        settings_->parseCommandLine(
            {QStringLiteral("zentavio"), QStringLiteral("-o"), QStringLiteral("USB_RECEPTION"), QStringLiteral("OFF")});
        manager_ = ZTV::ServiceManager::instance();
        manager_->init();
        QVector<ZTV::Ensemble> ensembles;
        for (int key = 0; key < kEnsembles; ++key)
            ensembles.append(makeEnsemble(key));
        manager_->updateFromEnsembles(ensembles);
    }

    QByteArray ajax(const char* query)
    {
        HttpRequest request;
        splitRequestTarget(QStringLiteral("/ajax?") + QLatin1String(query), request);
        HttpResponse response;
        manager_->httpAjaxRequest(request, response);
        return response.body;
    }
    ZTV::ServiceManager* manager() { return manager_; }

private:
    QTemporaryDir home_;
    ZTV::Settings* settings_ = nullptr;
    ZTV::ServiceManager* manager_ = nullptr;
};

Services& services()
{
    static int argc = 3;
    static char name[] = "bench_services";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QApplication application(argc, argv);
    static Services instance;
    return instance;
}

void ServerInfo(benchmark::State& state)
{
    Services& s = services();
    s.ajax("getServerInfo");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ajax("getServerInfo"));
}
BENCHMARK(ServerInfo)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void RebuiltServiceList(benchmark::State& state)
{
    Services& s = services();
    for (auto _ : state) {
        s.manager()->setDirty(false);
        benchmark::DoNotOptimize(s.ajax("getServiceList"));
    }
}
BENCHMARK(RebuiltServiceList)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
