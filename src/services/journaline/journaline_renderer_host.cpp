#include "services/journaline/journaline_renderer_host.h"

#include <QMutexLocker>
#include <new>

#include "common/log/logger.h"
#include "common/storage/journaline_cache.h"
#include "journaline/ruz_renderer_html.h"

namespace ZTV {

namespace {

// The decoder's text for management data it could not apply (a table of contents or a lifetime).
const QString& managementFailureText()
{
    static const QString text = QStringLiteral("unable to process datagroup in core decoder: '") +
                                QString::fromLatin1(RUZ_GetResultText(RUZ_ERROR_MANAGEMENT_DATA)) + QStringLiteral("'");
    return text;
}

} // namespace

JournalineRendererHost::JournalineRendererHost() = default;

JournalineRendererHost::~JournalineRendererHost()
{
    stop();
}

JournalineRendererHost::Start JournalineRendererHost::start(const Setup& setup)
{
    const QMutexLocker lock(&mutex_);
    try {
        renderer_ = std::make_unique<RUZRendererHTML>(false, false, "style", "");
    } catch (const std::bad_alloc&) {
        renderer_.reset();
        return Start::OutOfMemory;
    }
    renderer_->setPageRoot(setup.pageRoot.toUtf8().constData());
    renderer_->setStyleRoot(setup.styleRoot.toUtf8().constData());
    renderer_->setTheme(setup.theme.toUtf8().constData());
    renderer_->setReloadTemplates(setup.noTemplateCache);
    renderer_->setShowTemplateInstructions(setup.showTemplateInstructions);
    renderer_->setAddHttpHeader(false);
    if (renderer_->initRenderer(true, 0) == -1)
        return Start::InitFailed;
    return Start::Ready;
}

bool JournalineRendererHost::hasRenderer() const
{
    const QMutexLocker lock(&mutex_);
    return renderer_ != nullptr;
}

std::size_t JournalineRendererHost::rendererSize()
{
    return sizeof(RUZRendererHTML);
}

JournalineRendererHost::Intake JournalineRendererHost::processDataGroup(const unsigned char* data, int length,
                                                                        QString* text)
{
    const QMutexLocker lock(&mutex_);
    if (!renderer_)
        return Intake::NoRenderer;
    *text = renderer_->processDataGroup(data, length);
    if (text->isEmpty())
        return Intake::Accepted;
    return *text == managementFailureText() ? Intake::ManagementFailure : Intake::Failed;
}

JournalineRendererHost::Reply JournalineRendererHost::request(const QString& raw, const QString* theme)
{
    const QMutexLocker lock(&mutex_);
    Reply reply;
    if (!renderer_)
        return reply;
    if (theme)
        renderer_->setTheme(theme->toUtf8().constData());
    reply.result = renderer_->handleRequest(raw, reply.body);
    reply.type = renderer_->getContentType();
    return reply;
}

QString JournalineRendererHost::cacheFolder(const QString& homePath, const QString& displayId)
{
    if (homePath.isEmpty() || displayId.isEmpty())
        return {};
    return homePath + QStringLiteral("/cache/journaline/") + displayId + QLatin1Char('/');
}

bool JournalineRendererHost::restoreCache(const QString& folder)
{
    const QMutexLocker lock(&mutex_);
    if (!renderer_ || folder.isEmpty())
        return false;
    JournalineCache cache(folder, QString::fromLatin1(kCacheFileName));
    if (!cache.isValid())
        return false;
    QByteArray image;
    cache.read(image);
    restoreFailed_ = !renderer_->setObjectCache(image);
    if (restoreFailed_)
        ZTV_LOG(LogWarning, LogJournaline,
                QStringLiteral("ServiceJournaline::ServiceJournaline() -> warning: could not restore the "
                               "Journaline cache '%1'")
                    .arg(cache.fileName()));
    return renderer_->isMainMenuAvailable();
}

bool JournalineRendererHost::saveCache(const QString& folder)
{
    const QMutexLocker lock(&mutex_);
    if (!renderer_ || folder.isEmpty())
        return false;
    if (restoreFailed_ && !renderer_->hasReceivedData())
        return false;
    QByteArray image;
    if (!renderer_->getObjectCache(image)) {
        ZTV_LOG(LogError, LogJournaline,
                QStringLiteral("ServiceJournaline::~ServiceJournaline() -> error: could not get the object cache; "
                               "the cache file is left as it is"));
        return false;
    }
    JournalineCache cache(folder, QString::fromLatin1(kCacheFileName));
    return cache.write(image);
}

void JournalineRendererHost::stop()
{
    const QMutexLocker lock(&mutex_);
    renderer_.reset();
}

} // namespace ZTV
