#include "services/bws/service_bws.h"

#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

#include "common/json/json_value.h"
#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "dabdecoder/mot_decoder.h"
#include "services/mot/mot_names.h"

namespace ZTV {

ServiceBWS::ServiceBWS(ServiceInfo& info) : ServiceMOT(kDecoderBufferSize, QStringLiteral("bws"))
{
    ZTV_LOG(LogNone, LogBws, QStringLiteral("ServiceBWS::ServiceBWS()"));
    info.name = QStringLiteral("Broadcast Website");
    info.shortName = QStringLiteral("bws");
    notReceivedPage_.load(QStringLiteral("/templates/services/bws/na.html"));
    init(info);
}

ServiceBWS::~ServiceBWS()
{
    ZTV_LOG(LogNone, LogBws, QStringLiteral("ServiceBWS::~ServiceBWS()"));
}

void ServiceBWS::markDirty()
{
    {
        const QWriteLocker lock(&pageLock_);
        notReceivedPage_.forceReload();
    }
    ServiceMOT::markDirty();
}

QString ServiceBWS::indexFileName() const
{
    const QMutexLocker lock(&indexMutex_);
    return indexFileName_;
}

QString ServiceBWS::indexPath() const
{
    const QString name = indexFileName();
    return name.isEmpty() ? QString() : requestPath() + name;
}

void ServiceBWS::onMOTDirectoryUpdate(const DABMOT_WLD_Dir* directory)
{
    if (!directory || !directory->complete) {
        const QMutexLocker lock(&indexMutex_);
        indexFileName_.clear();
        return;
    }
    std::uint32_t length = 0;
    const std::uint8_t* index = DABMOT_WLD_FindDirectoryParam(directory, kMotDirectoryIndex, &length);
    if (!index || length <= 1)
        return;
    // The first byte is the profile.
    const QString name =
        motFileName(QString::fromUtf8(reinterpret_cast<const char*>(index) + 1, static_cast<qsizetype>(length - 1)));
    const QMutexLocker lock(&indexMutex_);
    indexFileName_ = name;
}

void ServiceBWS::onMOTObjectUpdate(const MotObject& object)
{
    const QString index = indexFileName();
    if (index.isEmpty() || object.fileName != index || object.data.isEmpty())
        return;
    ZTV_LOG(LogNone, LogBws, QStringLiteral("ServiceMOT::onMOTObjectUpdate() -> received indexfile: '%1'").arg(index));
    indexReceived_.store(true);
}

bool ServiceBWS::httpAjaxRequest(const HttpRequest& request, HttpResponse& response)
{
    if (ServiceMOT::httpAjaxRequest(request, response))
        return true;
    if (!request.parameters.contains(QStringLiteral("getObjectList")))
        return false;
    JsonValue answer(QString(), JsonValue::Object);
    answer.addValue(QStringLiteral("success"), QStringLiteral("true"));
    answer.add(JsonValue(QStringLiteral("objects"), TemplateVariable::listToJson(objectList())));
    answer.addValue(QStringLiteral("indexReceived"), boolText(indexReceived()));
    answer.addValue(QStringLiteral("indexFilename"), indexPath());
    response.status = 200;
    response.contentType = HttpContent::Json;
    response.body = answer.toString().toUtf8();
    return true;
}

bool ServiceBWS::handle(const HttpRequest& request, HttpResponse& response)
{
    if (ServiceMOT::handle(request, response))
        return true;
    const QString base = requestPath();
    const QString relative = (request.path + request.name).mid(base.size());
    if (relative.isEmpty()) {
        if (pageDirty_.load() || (settings_ && settings_->noTemplateCache())) {
            const QWriteLocker lock(&pageLock_);
            pageDirty_.store(false);
            updateObjectList();
            pageTemplate_.refresh();
            pageTemplate_.setVariable(QStringLiteral("INDEX_RECEIVED"), boolText(indexReceived()));
            pageTemplate_.setVariable(QStringLiteral("INDEX_FILENAME"), indexPath());
            pageTemplate_.setRecord(QStringLiteral("SERVICE"), templateVariables());
            pageTemplate_.setList(QStringLiteral("OBJECTS"), objectList());
        }
        {
            const QWriteLocker lock(&pageLock_);
            response.body = pageTemplate_.content();
        }
        emit serviceCall(static_cast<unsigned char>(shortId() & 0xFF));
        return true;
    }
    QString name = relative;
    if (name.endsWith(QLatin1Char('/'))) {
        ZTV_LOG(LogNone, LogBws, QStringLiteral("requested directory of: '%1'").arg(relative));
        name += indexFileName();
    } else {
        ZTV_LOG(LogNone, LogBws, QStringLiteral("requested file of: '%1'").arg(relative));
    }
    name = motRequestedName(name);
    {
        const QReadLocker lock(&decoderLock_);
        if (const MotObject* object = findReceived(name)) {
            response.contentType = object->contentType;
            response.body = object->data;
            response.sandboxed = true;
            emit serviceCall(static_cast<unsigned char>(shortId() & 0xFF));
            return true;
        }
    }
    response.contentType = HttpContent::Html;
    const QWriteLocker lock(&pageLock_);
    notReceivedPage_.refresh();
    response.body = notReceivedPage_.content();
    return true;
}

} // namespace ZTV
