#include "services/journaline/service_journaline.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>
#include <atomic>

#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "common/templates/template_environment.h"
#include "common/tools/resource_path.h"
#include "journaline/html_template.h"
#include "services/journaline/journaline_content_type.h"
#include "services/journaline/journaline_page_values.h"

namespace ZTV {

namespace {

// Requests of all Journaline services are rendered one at a time: the pages' prepare callback is
// process-wide and reads the service whose request is being rendered.
QMutex& requestMutex()
{
    static QMutex mutex;
    return mutex;
}
std::atomic<const ServiceJournaline*> gCurrentService{nullptr}; // set and cleared under requestMutex()

void log(LogLevel level, const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    logAt(file, line, level, LogJournaline, text);
}

QString settingsText(QString (Settings::*reader)() const)
{
    const Settings* settings = Settings::global();
    return settings ? (settings->*reader)() : QString();
}

} // namespace

ServiceJournaline::ServiceJournaline(ServiceInfo& info) : ServiceProvider(true)
{
    log(LogNone, QStringLiteral("ServiceJournaline::ServiceJournaline()"));
    info.name = QStringLiteral("Journaline");
    info.shortName = QStringLiteral("journaline");
    init(info);

    JournalineRendererHost::Setup setup;
    setup.pageRoot = requestPath();
    if (const Settings* settings = Settings::global()) {
        setup.styleRoot = settings->styleRoot();
        setup.theme = settings->theme();
        setup.noTemplateCache = settings->noTemplateCache();
        setup.showTemplateInstructions = settings->showTemplateInstructions();
    }
    switch (host_.start(setup)) {
    case JournalineRendererHost::Start::OutOfMemory: {
        const auto size = static_cast<qulonglong>(JournalineRendererHost::rendererSize());
        log(LogError, QStringLiteral("fatal error: out of memory - could not request %1 bytes").arg(size));
        log(LogFatal, tr("Fatal Error: Out of memory - could not request %1 bytes").arg(size));
        QCoreApplication::exit(-1);
        return;
    }
    case JournalineRendererHost::Start::InitFailed:
        log(LogError,
            QStringLiteral("ServiceJournaline::ServiceJournaline() -> fatal error: could not initialise RUZRenderer"));
        log(LogFatal, tr("Fatal Error: Could not initialise RUZRenderer"));
        QCoreApplication::exit(-1);
        break;
    case JournalineRendererHost::Start::Ready:
        break;
    }
    ::HtmlTemplate::setPrepareCallback(&ServiceJournaline::prepareTemplate);
    if (host_.restoreCache(cacheFolder()))
        setReceiving();
}

ServiceJournaline::~ServiceJournaline()
{
    log(LogNone, QStringLiteral("ServiceJournaline::~ServiceJournaline()"));
    host_.saveCache(cacheFolder());
    host_.stop();
}

QString ServiceJournaline::cacheFolder() const
{
    return JournalineRendererHost::cacheFolder(settingsText(&Settings::homePath), displayId());
}

bool ServiceJournaline::handlePacket(const unsigned char* data, const int& length)
{
    const QString where = QStringLiteral("ServiceJournaline::handlePacket( data[%1], dataLength[%2] )")
                              .arg(reinterpret_cast<quintptr>(data))
                              .arg(length);
    QString text;
    const JournalineRendererHost::Intake intake = host_.processDataGroup(data, length, &text);
    if (intake == JournalineRendererHost::Intake::NoRenderer) {
        log(LogWarning, where + QStringLiteral(" -> RUZRenderer not running"));
        return false;
    }
    increaseRefreshCycle();
    if (intake == JournalineRendererHost::Intake::Accepted ||
        intake == JournalineRendererHost::Intake::ManagementFailure) {
        log(LogNone, where);
        return true;
    }
    log(LogError, where + QStringLiteral(" -> error: '%1' (streamId: %2)").arg(text).arg(streamId()));
    return false;
}

JournalineRendererHost::Reply ServiceJournaline::render(const HttpRequest& request, const QString* theme)
{
    QString raw = request.raw;
    if (const QString path = requestPath(); !path.isEmpty())
        raw.replace(path, QStringLiteral("/"));
    const QMutexLocker lock(&requestMutex());
    gCurrentService = this;
    JournalineRendererHost::Reply reply = host_.request(raw, theme);
    gCurrentService = nullptr;
    return reply;
}

bool ServiceJournaline::httpAjaxRequest(const HttpRequest& request, HttpResponse& response)
{
    const JournalineRendererHost::Reply reply = render(request, nullptr);
    if (reply.result < 1)
        return false;
    response.status = 200;
    response.contentType = HttpContent::Json;
    response.body = reply.body;
    return true;
}

bool ServiceJournaline::handle(const HttpRequest& request, HttpResponse& response)
{
    if (request.parameters.contains(QStringLiteral("preview"))) {
        QFile file(Common::Tools::resolveResourcePath(settingsText(&Settings::styleRoot),
                                                      settingsText(&Settings::theme),
                                                      QStringLiteral("/img/preview/journaline.png")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        response.status = 200;
        response.contentType = HttpContent::Png;
        response.body = file.readAll();
        return true;
    }
    const QString theme = settingsText(&Settings::theme);
    const JournalineRendererHost::Reply reply = render(request, &theme);
    if (reply.result <= 0)
        return false;
    bool known = true;
    const HttpContentType type = journalineContentType(reply.type, &known);
    if (!known)
        log(LogWarning,
            QStringLiteral("ServiceJournaline::handle() -> warning: unknown mime type '%1'").arg(reply.type));
    response.status = 200;
    response.contentType = type;
    response.body = reply.body;
    if (type == HttpContent::Html)
        emit serviceCall(static_cast<unsigned char>(shortId()));
    return true;
}

void ServiceJournaline::prepareTemplate(::HtmlTemplate* page)
{
    // Called while a request is rendered, so the request mutex is held by this thread.
    const ServiceJournaline* service = gCurrentService;
    if (!service || !page)
        return;
    fillJournalinePage(page, templateEnvironment(), service->templateVariables());
}

} // namespace ZTV
