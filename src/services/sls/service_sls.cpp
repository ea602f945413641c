#include "services/sls/service_sls.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMutexLocker>
#include <QReadLocker>
#include <QRegularExpression>
#include <QTimeZone>
#include <QWriteLocker>
#include <cmath>

#include "common/json/json_value.h"
#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "common/tools/error_texts.h"
#include "common/tools/resource_path.h"
#include "dabdecoder/mot_decoder.h"
#include "services/mot/mot_names.h"
#include "services/service_manager.h"

namespace ZTV {

namespace {

constexpr int kMotContentTypeImage = 2; // EN 301 234, 6.1, table of content types
constexpr int kScaleWidth = 320;
constexpr int kScaleHeight = 240;
constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;
const QString kPlaceholder = QStringLiteral("/img/preview/sls.png");

void logSls(LogLevel level, const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    logAt(file, line, level, LogSlideshow, text);
}

int pictureCallback(const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header, void* user)
{
    return static_cast<ServiceSLS*>(user)->savePicture(data, size, header);
}

bool isImageType(HttpContentType type)
{
    return type == HttpContent::Jpeg || type == HttpContent::Png || type == HttpContent::Gif ||
           type == HttpContent::Bmp;
}

const char* imageFormat(HttpContentType type)
{
    switch (type) {
    case HttpContent::Png:
        return "png";
    case HttpContent::Gif:
        return "gif";
    case HttpContent::Bmp:
        return "bmp";
    default:
        return "jpeg";
    }
}

/// The type a preview of a picture of this type is written in: Qt writes no GIF, so such previews are PNG.
HttpContentType previewType(HttpContentType type)
{
    return type == HttpContent::Gif ? HttpContent::Png : type;
}

QByteArray makePreview(const QByteArray& data, HttpContentType type)
{
    QImage image;
    if (!image.loadFromData(data))
        return {};
    const QImage small = image.scaled(kScaleWidth, kScaleHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .scaled(kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, imageFormat(type)))
        return {};
    return bytes;
}

} // namespace

QString slideFileName(const QString& contentName)
{
    static const QRegularExpression backslashes(QStringLiteral("[\\\\]+"));
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9/.\\-]+"));
    QString name = contentName;
    name.replace(backslashes, QStringLiteral("/"));
    name.replace(unsafe, QStringLiteral("_"));
    return withoutDotSegments(name);
}

QDateTime mjdToDateTime(const std::uint8_t* b, std::uint32_t n)
{
    if (!b || n < 4 || (b[0] & 0x80) == 0)
        return {};
    const int mjd = (b[0] & 0x7F) * 1024 + b[1] * 4 + (b[2] >> 6);
    const int hours = ((b[2] & 7) << 2) | (b[3] >> 6);
    const int minutes = b[3] & 0x3F;
    const int seconds = (b[2] & 8) && n >= 6 ? b[4] >> 2 : 0;
    // ETSI EN 300 468, annex C.
    const int y = static_cast<int>((mjd - 15078.2) / 365.25);
    const int m = static_cast<int>((mjd - 14956.1 - static_cast<int>(y * 365.25)) / 30.6001);
    const int day = mjd - 14956 - static_cast<int>(y * 365.25) - static_cast<int>(m * 30.6001);
    const int k = m == 14 || m == 15 ? 1 : 0;
    const QDate date(1900 + y + k, m - 1 - 12 * k, day);
    const QTime time(hours, minutes, seconds);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

HttpContentType slideContentType(const QString& mimeType, const QString& fileName, const QByteArray& data)
{
    HttpContentType type = httpContentTypeFromMime(mimeType);
    if (isImageType(type))
        return type;
    type = httpContentTypeForFile(fileName);
    if (isImageType(type))
        return type;
    if (data.startsWith("\x89PNG"))
        return HttpContent::Png;
    if (data.startsWith("GIF8"))
        return HttpContent::Gif;
    if (data.startsWith("BM"))
        return HttpContent::Bmp;
    return HttpContent::Jpeg;
}

ServiceSLS::ServiceSLS(ServiceInfo& info) : ServiceProvider(true)
{
    decoderBuffer_.resize(kDecoderBufferSize);
    logSls(LogNone, QStringLiteral("ServiceSLS::ServiceSLS()"));
    info.name = QStringLiteral("Slideshow");
    info.shortName = QStringLiteral("sls");
    pageTemplate_.load(QStringLiteral("/templates/services/sls/index.html"));
    init(info);
    const QMutexLocker lock(&decoderLock_);
    decoder_ = DABMOT_WLD_Create();
    if (!decoder_ || DABMOT_WLD_Init(decoderBuffer_.data(), kDecoderBufferSize, &pictureCallback, this,
                                     kDabMotHeaderMode, decoder_) != kDabMotOk) {
        logSls(LogError, QStringLiteral("ServiceSLS::ServiceSLS() -> could not initialise MOT decoder"));
        if (decoder_)
            DABMOT_WLD_Close(decoder_);
        decoder_ = nullptr;
    }
}

ServiceSLS::~ServiceSLS()
{
    logSls(LogNone, QStringLiteral("ServiceSLS::~ServiceSLS()"));
    const QMutexLocker lock(&decoderLock_);
    if (decoder_)
        DABMOT_WLD_Close(decoder_);
    decoder_ = nullptr;
}

bool ServiceSLS::handlePacket(const unsigned char* data, const int& length)
{
    int status = kDabMotOk;
    {
        const QMutexLocker lock(&decoderLock_);
        if (!decoder_)
            return false;
        status = DABMOT_WLD_process(data, static_cast<std::uint32_t>(length), decoder_);
    }
    increaseRefreshCycle();
    if (status != kDabMotOk) {
        logSls(LogError, QStringLiteral("ServiceSLS::handlePacket( data[%1], dataLength[%2] ) -> error "
                                        "DABMOT_WLD_process: '%3'")
                             .arg(reinterpret_cast<quintptr>(data))
                             .arg(length)
                             .arg(QLatin1String(Common::Tools::motDecoderErrorText(status))));
        return false;
    }
    logSls(LogNone, QStringLiteral("ServiceSLS::handlePacket( data[%1], dataLength[%2] )")
                        .arg(reinterpret_cast<quintptr>(data))
                        .arg(length));
    return true;
}

int ServiceSLS::savePicture(const std::uint8_t* data, std::uint32_t length, const DABMOT_WLD_Header* header)
{
    if (!data || length == 0 || !header) {
        logSls(LogError, QStringLiteral("ServiceSLS::savePicture() -> invalid parameters"));
        return 0;
    }
    logSls(LogNone, QStringLiteral("ServiceSLS::savePicture()[%1] (data: %2, size: %3)")
                        .arg(header->transportId)
                        .arg(reinterpret_cast<quintptr>(data))
                        .arg(length));
    const QString contentName = header->contentName
                                    ? QString::fromUtf8(reinterpret_cast<const char*>(header->contentName),
                                                        static_cast<qsizetype>(header->contentNameLength))
                                    : QString();
    const QString fileName = slideFileName(contentName);
    const QWriteLocker lock(&slidesLock_);
    if (header->contentType != kMotContentTypeImage || fileName.isEmpty())
        return 0;
    if (activeSlide_ && activeSlide_->transportId == header->transportId &&
        activeSlide_->data.size() == static_cast<qsizetype>(length))
        return 0;
    auto slide = std::make_shared<Slide>();
    if (header->mimeType && header->mimeTypeLength > 0)
        slide->mimeType = QString::fromLocal8Bit(reinterpret_cast<const char*>(header->mimeType),
                                                 static_cast<qsizetype>(header->mimeTypeLength));
    slide->data = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    slide->contentType = slideContentType(slide->mimeType, fileName, slide->data);
    slide->previewType = previewType(slide->contentType);
    slide->preview = makePreview(slide->data, slide->previewType);
    slide->transportId = header->transportId;
    slide->fileName = fileName;
    slide->received = QDateTime::currentDateTime();
    std::uint32_t parameterLength = 0;
    const std::uint8_t* trigger = DABMOT_WLD_FindHeaderParam(header, kMotTriggerTime, &parameterLength);
    slide->triggerTime = mjdToDateTime(trigger, parameterLength);
    const std::uint8_t* expiry = DABMOT_WLD_FindHeaderParam(header, kMotExpiration, &parameterLength);
    slide->expireTime = mjdToDateTime(expiry, parameterLength);
    if (slide->mimeType.isEmpty())
        slide->mimeType = QStringLiteral("image/jpeg");
    slides_.insert(fileName, slide);
    updateActiveSlide();
    return 0;
}

void ServiceSLS::updateActiveSlide()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool activated = false;
    {
        const QWriteLocker lock(&slidesLock_);
        for (auto it = slides_.begin(); it != slides_.end();) {
            const Slide& slide = **it;
            if (slide.expireTime.isValid() && slide.expireTime <= now) {
                it = slides_.erase(it);
                continue;
            }
            if (slide.triggerTime.isValid() && slide.triggerTime > now) {
                ++it;
                continue;
            }
            auto next = std::make_unique<Slide>(slide);
            if (activeSlide_ && activeSlide_->fileName == next->fileName) {
                const qsizetype slash = next->fileName.lastIndexOf(QLatin1Char('/'));
                next->fileName.insert(slash + 1, QStringLiteral("bf"));
            }
            activeSlide_ = std::move(next);
            slides_.erase(it);
            activated = true;
            break;
        }
    }
    if (!activated)
        return;
    pageDirty_.store(true);
    increaseRefreshCycle();
    if (ServiceManager* manager = ServiceManager::global())
        manager->setDirty(false);
}

QString ServiceSLS::activeSlideUrl() const
{
    const QReadLocker lock(&slidesLock_);
    return activeSlide_ ? requestPath() + activeSlide_->fileName : QString();
}

TemplateRecord ServiceSLS::templateVariables() const
{
    TemplateRecord record = ServiceProvider::templateVariables();
    const QReadLocker lock(&slidesLock_);
    record.append(TemplateVariable(QStringLiteral("imageActive"), boolText(activeSlide_ != nullptr)));
    record.append(TemplateVariable(QStringLiteral("imageURL"),
                                   activeSlide_ ? requestPath() + activeSlide_->fileName : kPlaceholder));
    return record;
}

void ServiceSLS::markDirty()
{
    pageDirty_.store(true);
    const QWriteLocker lock(&pageLock_);
    pageTemplate_.forceReload();
}

bool ServiceSLS::httpAjaxRequest(const HttpRequest& request, HttpResponse& response)
{
    updateActiveSlide();
    if (!request.parameters.contains(QStringLiteral("getImageUrl")))
        return false;
    JsonValue answer(QString(), JsonValue::Object);
    answer.addValue(QStringLiteral("success"), QStringLiteral("true"));
    answer.addValue(QStringLiteral("imageUrl"), activeSlideUrl());
    response.status = 200;
    response.body = answer.toString().toUtf8();
    return true;
}

bool ServiceSLS::handle(const HttpRequest& request, HttpResponse& response)
{
    updateActiveSlide();
    const QReadLocker lock(&slidesLock_);
    const QString local = (request.path + request.name).mid(requestPath().size());
    const bool preview = request.parameters.contains(QStringLiteral("preview"));
    if (preview || (activeSlide_ && !local.isEmpty() && activeSlide_->fileName.endsWith(local))) {
        response.status = 200;
        if (activeSlide_) {
            response.contentType = preview ? activeSlide_->previewType : activeSlide_->contentType;
            response.body = preview ? activeSlide_->preview : activeSlide_->data;
            return true;
        }
        QFile placeholder(Common::Tools::resolveResourcePath(settings_ ? settings_->styleRoot() : QString(),
                                                             settings_ ? settings_->theme() : QString(), kPlaceholder));
        if (!placeholder.open(QIODevice::ReadOnly))
            return false;
        response.contentType = HttpContent::Png;
        response.body = placeholder.readAll();
        return true;
    }
    response.status = 200;
    if ((settings_ && settings_->noTemplateCache()) || pageDirty_.load()) {
        const QWriteLocker pageLock(&pageLock_);
        pageDirty_.store(false);
        pageTemplate_.refresh();
        pageTemplate_.setRecord(QStringLiteral("SERVICE"), templateVariables());
        TemplateRecord active;
        if (activeSlide_)
            active = {TemplateVariable(QStringLiteral("name"), activeSlide_->fileName),
                      TemplateVariable(QStringLiteral("url"), requestPath() + activeSlide_->fileName),
                      TemplateVariable(QStringLiteral("transportId"), QString::number(activeSlide_->transportId))};
        pageTemplate_.setRecord(QStringLiteral("ACTIVE-SLIDE"), active);
    }
    response.contentType = HttpContent::Html;
    {
        const QWriteLocker pageLock(&pageLock_);
        response.body = pageTemplate_.content();
    }
    emit serviceCall(static_cast<unsigned char>(shortId() & 0xFF));
    return true;
}

} // namespace ZTV
