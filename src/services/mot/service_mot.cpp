#include "services/mot/service_mot.h"

#include <QFile>
#include <QReadLocker>
#include <QWriteLocker>

#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "common/tools/error_texts.h"
#include "common/tools/resource_path.h"
#include "dabdecoder/mot_decoder.h"
#include "services/mot/mot_names.h"

namespace ZTV {

namespace {

void logMot(LogLevel level, const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    logAt(file, line, level, LogMot, text);
}

int motObjectCallback(const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header, void* user)
{
    return static_cast<ServiceMOT*>(user)->manageObjects(data, size, header);
}

QString headerText(const std::uint8_t* text, std::uint32_t length)
{
    return text && length > 0 ? QString::fromUtf8(reinterpret_cast<const char*>(text), static_cast<qsizetype>(length))
                              : QString();
}

} // namespace

ServiceMOT::ServiceMOT(int decoderBufferSize, const QString& pageName) : ServiceProvider(true)
{
    logMot(LogNone, QStringLiteral("ServiceMOT::ServiceMOT()"));
    pageTemplate_.load(QStringLiteral("/templates/services/") + pageName + QStringLiteral("/index.html"));
    const QWriteLocker lock(&decoderLock_);
    decoderBuffer_.resize(static_cast<std::size_t>(decoderBufferSize));
    decoder_ = DABMOT_WLD_Create();
    if (!decoder_ || DABMOT_WLD_Init(decoderBuffer_.data(), static_cast<std::uint32_t>(decoderBuffer_.size()),
                                     &motObjectCallback, this, kDabMotDirectoryMode, decoder_) != kDabMotOk) {
        logMot(LogError, QStringLiteral("ServiceMOT::ServiceMOT() -> could not initialise MOT decoder"));
        if (decoder_)
            DABMOT_WLD_Close(decoder_);
        decoder_ = nullptr;
    }
}

ServiceMOT::~ServiceMOT()
{
    logMot(LogNone, QStringLiteral("ServiceMOT::~ServiceMOT()"));
    const QWriteLocker lock(&decoderLock_);
    if (decoder_)
        DABMOT_WLD_Close(decoder_);
    decoder_ = nullptr;
    objects_.clear();
}

bool ServiceMOT::handlePacket(const unsigned char* data, const int& length)
{
    int status = kDabMotOk;
    {
        const QWriteLocker lock(&decoderLock_);
        if (!decoder_)
            return false;
        status = DABMOT_WLD_process(data, static_cast<std::uint32_t>(length), decoder_);
    }
    increaseRefreshCycle();
    if (status != kDabMotOk) {
        logMot(LogError, QStringLiteral("ServiceMOT::handlePacket( data[%1], dataLength[%2] ) -> error "
                                        "DABMOT_WLD_process: '%3'")
                             .arg(reinterpret_cast<quintptr>(data))
                             .arg(length)
                             .arg(QLatin1String(Common::Tools::motDecoderErrorText(status))));
        return false;
    }
    logMot(LogNone, QStringLiteral("ServiceMOT::handlePacket( data[%1], dataLength[%2] )")
                        .arg(reinterpret_cast<quintptr>(data))
                        .arg(length));
    return true;
}

int ServiceMOT::manageObjects(const std::uint8_t* data, std::uint32_t length, const DABMOT_WLD_Header* header)
{
    if (!data || length == 0)
        return 1;
    const QWriteLocker lock(&decoderLock_);
    if (header) {
        onMOTDirectoryUpdate(DABMOT_WLD_GetDirectory(decoder_));
        finishObject(data, length, *header);
        requestWaitingObjects();
        return 0;
    }
    DABMOT_WLD_Dir* directory = DABMOT_WLD_GetDirectory(decoder_);
    if (!directory || !directory->complete) {
        logMot(LogError, QStringLiteral("ServiceMOT::manageObjects() -> warning: MOT directory not ready yet"));
        return 1;
    }
    onMOTDirectoryUpdate(directory);
    logMot(LogNone, QStringLiteral("ServiceMOT::manageObjects() -> received directory with transport ID: %1")
                        .arg(directory->transportId));
    for (std::uint16_t index = 0; index < directory->numberOfObjects; ++index) {
        DABMOT_WLD_Header entry{};
        if (DABMOT_WLD_GetDirectoryEntry(&entry, decoder_, index) == kDabMotOk)
            initObject(entry);
        else
            logMot(LogWarning,
                   QStringLiteral("ServiceMOT::manageObjects() -> warning: could not extract header at index: %1")
                       .arg(index));
    }
    return 0;
}

MotObject* ServiceMOT::findObject(quint16 transportId)
{
    for (const auto& object : objects_)
        if (object->transportId == transportId)
            return object.get();
    return nullptr;
}

bool ServiceMOT::initObject(const DABMOT_WLD_Header& header)
{
    MotObject* object = findObject(header.transportId);
    if (!object) {
        objects_.push_back(std::make_unique<MotObject>());
        object = objects_.back().get();
        object->transportId = header.transportId;
    } else if (object->inProcess) {
        // Its slot keeps collecting the body; the header read at completion is the directory's.
        return true;
    } else {
        logMot(LogNone, QStringLiteral("ServiceMOT::initObject() -> object getting update (transportId: %1)")
                            .arg(header.transportId));
    }
    object->bodySize = header.bodySize;
    object->compressionType = header.compressionType;
    object->contentName = headerText(header.contentName, header.contentNameLength);
    object->mimeType = headerText(header.mimeType, header.mimeTypeLength);
    object->fileName = motFileName(object->contentName);
    object->contentType = object->mimeType.isEmpty() ? httpContentTypeForFile(object->fileName)
                                                     : httpContentTypeFromMime(object->mimeType);
    ++object->updates;
    objectsChanged_.store(true);
    return requestObject(*object);
}

bool ServiceMOT::requestObject(MotObject& object)
{
    object.waiting = false;
    // An object without a body has nothing to wait for; one larger than the decoder assembles never completes.
    if (object.bodySize == 0 || object.bodySize > kMaxBodySize)
        return object.bodySize == 0;
    object.buffer.assign(object.bodySize, 0);
    const int status = DABMOT_WLD_RequestObject(object.buffer.data(), object.bodySize, object.transportId, decoder_);
    if (status == kDabMotOk || status == kDabMotAlreadyListed) {
        object.inProcess = true;
        return true;
    }
    object.buffer.clear();
    object.buffer.shrink_to_fit();
    object.waiting = true;
    logMot(LogWarning, QStringLiteral("ServiceMOT::initObject() -> warning: could not request object with transport "
                                      "ID: %1 (filename: '%2')")
                           .arg(object.transportId)
                           .arg(object.fileName));
    return false;
}

void ServiceMOT::requestWaitingObjects()
{
    for (const auto& object : objects_)
        if (object->waiting && !requestObject(*object))
            return;
}

bool ServiceMOT::finishObject(const std::uint8_t* data, std::uint32_t length, const DABMOT_WLD_Header& header)
{
    MotObject* object = findObject(header.transportId);
    if (!object)
        return false;
    object->inProcess = false;
    // The data may lie in the object's own receive buffer, which goes now: work on the copy.
    QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    object->buffer.clear();
    object->buffer.shrink_to_fit();
    data = reinterpret_cast<const std::uint8_t*>(body.constData());
    if (object->compressionType != 0) {
        std::uint32_t size = 0;
        if (DABMOT_WLD_GetUncompressedSize(data, length, &size) != kDabMotOk || size > kMaxUnpackedSize) {
            logMot(LogError, QStringLiteral("ServiceMOT::finishObject() -> error: could not retrieve uncompressed "
                                            "length to object '%1'")
                                 .arg(object->contentName));
            return false;
        }
        QByteArray unpacked(static_cast<qsizetype>(size), Qt::Uninitialized);
        std::uint32_t unpackedSize = size;
        if (DABMOT_WLD_Uncompress(reinterpret_cast<std::uint8_t*>(unpacked.data()), &unpackedSize, data, length) !=
            kDabMotOk) {
            logMot(LogError, QStringLiteral("ServiceMOT::finishObject() -> error: could not uncompress object '%1'")
                                 .arg(object->contentName));
            return false;
        }
        unpacked.truncate(static_cast<qsizetype>(unpackedSize));
        body = unpacked;
    }
    // Everything served as text/html, which includes every unknown file-name ending.
    if (object->contentType == HttpContent::Html)
        body = rewriteLinks(body, requestPath());
    object->data = body;
    object->completion = ++completions_;
    const bool isNew = object->updates == 0;
    logMot(isNew ? LogNone : LogDetail, (isNew ? QStringLiteral("ServiceMOT::finishObject() -> new object: '%1'")
                                               : QStringLiteral("ServiceMOT::finishObject() -> updated object: '%1'"))
                                            .arg(object->contentName));
    // The newest version of a name replaces the older ones.
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (it->get() != object && (*it)->fileName == object->fileName && !(*it)->inProcess && !(*it)->waiting)
            it = objects_.erase(it);
        else
            ++it;
    }
    onMOTObjectUpdate(*object);
    objectsChanged_.store(true);
    if (isNew) {
        pageDirty_.store(true);
        increaseRefreshCycle();
    }
    return true;
}

const MotObject* ServiceMOT::findReceived(const QString& fileName) const
{
    const MotObject* newest = nullptr;
    for (const auto& object : objects_)
        if (object->fileName == fileName && !object->data.isEmpty() &&
            (!newest || object->completion > newest->completion))
            newest = object.get();
    return newest;
}

void ServiceMOT::updateObjectList()
{
    if (!objectsChanged_.load())
        return;
    const QWriteLocker listLock(&objectListLock_);
    const QReadLocker lock(&decoderLock_);
    if (!objectsChanged_.exchange(false))
        return;
    TemplateList list;
    for (const auto& object : objects_)
        list.append({TemplateVariable::outsideText(QStringLiteral("contentname"), object->contentName),
                     TemplateVariable(QStringLiteral("filename"), object->fileName),
                     TemplateVariable(QStringLiteral("received"), boolText(!object->data.isEmpty()))});
    objectList_ = list;
}

TemplateList ServiceMOT::objectList() const
{
    const QReadLocker lock(&objectListLock_);
    return objectList_;
}

void ServiceMOT::markDirty()
{
    pageDirty_.store(true);
    const QWriteLocker lock(&pageLock_);
    pageTemplate_.forceReload();
}

void ServiceMOT::onMOTDirectoryUpdate(const DABMOT_WLD_Dir*) {}

void ServiceMOT::onMOTObjectUpdate(const MotObject&) {}

bool ServiceMOT::httpAjaxRequest(const HttpRequest&, HttpResponse&)
{
    updateObjectList();
    return false;
}

bool ServiceMOT::handle(const HttpRequest& request, HttpResponse& response)
{
    response.status = 200;
    if (request.parameters.contains(QStringLiteral("preview"))) {
        const QString file = Common::Tools::resolveResourcePath(
            settings_ ? settings_->styleRoot() : QString(), settings_ ? settings_->theme() : QString(),
            QStringLiteral("/img/preview/") + shortName() + QStringLiteral(".png"));
        QFile image(file);
        if (file.isEmpty() || !image.open(QIODevice::ReadOnly))
            return false;
        response.contentType = HttpContent::Png;
        response.body = image.readAll();
        return true;
    }
    updateObjectList();
    response.contentType = HttpContent::Html;
    return false;
}

} // namespace ZTV
