#include "common/http/http_request_handler.h"

#include <QFile>
#include <QMutexLocker>

namespace ZTV {

namespace {

/// The placeholder image of refused previews, read once and then shared by every connection.
const QByteArray& previewImage()
{
    static const QByteArray image = [] {
        QFile file(QStringLiteral(":/img/preview/na.png"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return image;
}

} // namespace

QByteArray HttpRequestHandler::streamHeader(bool)
{
    return {};
}

QByteArray HttpRequestHandler::streamData3(int, bool)
{
    return {};
}

int HttpRequestHandler::streamStart3()
{
    return 0;
}

QByteArray HttpRequestHandler::streamData2(int, bool)
{
    return {};
}

int HttpRequestHandler::streamStart2()
{
    return 0;
}

QByteArray HttpRequestHandler::streamData1(int, bool)
{
    return {};
}

int HttpRequestHandler::streamStart1()
{
    return 0;
}

bool HttpRequestHandler::isAudioStreamRequest(const HttpRequest&)
{
    return false;
}

bool HttpRequestHandler::httpAjaxRequest(const HttpRequest&, HttpResponse&)
{
    return false;
}

bool HttpRequestHandler::handle(const HttpRequest&, HttpResponse&)
{
    return false;
}

void HttpRequestHandler::addRef()
{
    const QMutexLocker lock(&countMutex_);
    ++referenceCount_;
}

void HttpRequestHandler::release(int n)
{
    bool last = false;
    {
        const QMutexLocker lock(&countMutex_);
        for (int i = 0; i < n; ++i) {
            const bool wasOne = referenceCount_ == 1;
            --referenceCount_;
            if (wasOne) {
                last = true;
                break;
            }
        }
    }
    if (last)
        destroy();
}

int HttpRequestHandler::referenceCount() const
{
    const QMutexLocker lock(&countMutex_);
    return referenceCount_;
}

void HttpRequestHandler::setRequestPath(const QString& path)
{
    const QMutexLocker lock(&pathMutex_);
    requestPath_ = path;
}

QString HttpRequestHandler::requestPath() const
{
    const QMutexLocker lock(&pathMutex_);
    return requestPath_;
}

bool HttpRequestHandler::matchesPath(const HttpRequest& request) const
{
    return request.path.startsWith(requestPath());
}

bool HttpRequestHandler::handleAjax(const HttpRequest& request, HttpResponse& response)
{
    if (!matchesPath(request))
        return false;
    if (!request.parameters.contains(QStringLiteral("getHttpRefreshCycle")))
        return httpAjaxRequest(request, response);
    response.status = 200;
    response.body = "{\"success\":true,\"httpRefreshCycle\":" + QByteArray::number(httpRefreshCycle()) + "}";
    return true;
}

bool HttpRequestHandler::handleFile(const HttpRequest& request, HttpResponse& response)
{
    if (!matchesPath(request))
        return false;
    if (handle(request, response))
        return true;
    if (request.parameters.contains(QStringLiteral("preview")) && !request.path.isEmpty() &&
        request.path != QLatin1String("/") && !request.path.startsWith(QLatin1String("/audio"))) {
        const QByteArray& image = previewImage();
        if (image.isEmpty())
            return false;
        response.status = 200;
        response.contentType = HttpContent::Png;
        response.body = image;
        return true;
    }
    return false;
}

} // namespace ZTV
