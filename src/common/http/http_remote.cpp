#include "common/http/http_remote.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSettings>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

#include "common/http/http_log.h"

namespace {

using namespace ZTV::HttpLog;

constexpr int kConnectTimeoutMs = 15000;
constexpr int kWriteTimeoutMs = 15000;
// An answer that has not come whole by then counts as not read.
constexpr int kAnswerTimeoutMs = 60000;
constexpr int kWaitSliceMs = 100;
constexpr qsizetype kMaxAnswerBytes = 4 * 1024 * 1024;

const QByteArray kBoundary = "---------BOUNDARY-X235152316134---------";
const QByteArray kUserAgent = "User-Agent: Zentavio HttpRemote\n";
const QByteArray kAcceptLanguage = "Accept-Language: de-de,de;q=0.8,en-us;q=0.5,en;q=0.3\n";

bool isSafeFieldText(const QString& text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('"'));
}

QByteArray hostLine(const RemoteRequest& request)
{
    return "Host: " + request.host.toUtf8() + ':' + QByteArray::number(request.port) + '\n';
}

QByteArray encodedPath(const QString& path)
{
    return QUrl::toPercentEncoding(path, "/");
}

QByteArray multipartBody(const RemoteRequest& request)
{
    QByteArray body;
    for (auto part = request.files.cbegin(); part != request.files.cend(); ++part) {
        body += "--" + kBoundary + '\n';
        if (part->contentType == HttpContent::Html) {
            body += "content-disposition: form-data; name=\"" + part.key().toUtf8() + "\"\n\n";
            body += part->data + '\n';
        } else {
            const QString fileName = part->fileName.mid(part->fileName.lastIndexOf(QLatin1Char('/')) + 1);
            body += "Content-Disposition: form-data; name=\"" + part.key().toUtf8() + "\"; filename=\"" +
                    fileName.toUtf8() + "\"\n";
            body += "Content-Type: " + httpContentTypeName(part->contentType).toUtf8() + '\n';
            body += "Content-Transfer-Encoding: binary\n\n";
            body += part->data + "\n\n";
        }
    }
    body += "--" + kBoundary + "--\n";
    return body;
}

/// Decodes a chunked body; false while it is not complete.
bool decodeChunked(const QByteArray& data, QByteArray& body)
{
    body.clear();
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = data.indexOf('\n', pos);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = data.mid(pos, lineEnd - pos).trimmed();
        const qsizetype extension = sizeText.indexOf(';');
        if (extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const qlonglong size = sizeText.toLongLong(&ok, 16);
        if (!ok || size < 0 || size > kMaxAnswerBytes)
            return false;
        pos = lineEnd + 1;
        if (size == 0)
            return true;
        if (data.size() - pos < size)
            return false;
        body += data.mid(pos, static_cast<qsizetype>(size));
        pos += static_cast<qsizetype>(size);
        const qsizetype next = data.indexOf('\n', pos);
        if (next < 0)
            return false;
        pos = next + 1;
    }
}

} // namespace

RemoteRequest::RemoteRequest()
{
    const QSettings store;
    host = store.value(ZTV::HttpRemote::kHostKey).toString();
    bool ok = false;
    const int configured = store.value(ZTV::HttpRemote::kPortKey, 80).toInt(&ok);
    if (ok && configured > 0 && configured <= 65535)
        port = static_cast<quint16>(configured);
}

QByteArray RemoteRequest::toWire() const
{
    if (isGet) {
        QByteArray query;
        for (auto parameter = parameters.cbegin(); parameter != parameters.cend(); ++parameter) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(parameter.key()) + '=' + QUrl::toPercentEncoding(parameter.value());
        }
        QByteArray header = "GET " + encodedPath(path) + '?' + query + " HTTP/1.1\n";
        header += hostLine(*this) + kUserAgent;
        header += "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\n";
        header += kAcceptLanguage;
        if (keepAlive)
            header += "Connection: keep-alive\n";
        return header + '\n';
    }
    const QByteArray body = multipartBody(*this);
    QByteArray header = "POST " + encodedPath(path) + " HTTP/1.1\n";
    header += hostLine(*this) + kUserAgent;
    header += "Accept: text/html,application/xhtml+xml,application/xml,application/json;q=0.9,*/*;q=0.8\n";
    header += kAcceptLanguage;
    if (keepAlive)
        header += "Connection: keep-alive\n";
    header += "Content-Type: multipart/form-data, boundary=\"" + kBoundary + "\"\n";
    header += "Content-Length: " + QByteArray::number(body.size()) + "\n\n";
    return header + body;
}

namespace ZTV {

const QString HttpRemote::kHostKey = QStringLiteral("Settings/App/reportServerHost");
const QString HttpRemote::kPortKey = QStringLiteral("Settings/App/reportServerPort");

HttpRemote::HttpRemote() = default;

HttpRemote::~HttpRemote()
{
    running_.store(false);
    wait();
}

void HttpRemote::addRequest(const RemoteRequest& request)
{
    if (request.host.isEmpty() || request.path.isEmpty() || (request.parameters.isEmpty() && request.files.isEmpty()))
        return;
    if (!isSafeFieldText(request.host) || request.host.contains(QLatin1Char(' ')))
        return;
    for (auto part = request.files.cbegin(); part != request.files.cend(); ++part) {
        if (!isSafeFieldText(part.key()) || !isSafeFieldText(part->fileName)) {
            ZTV_HTTP_LOG(kConnection | kWarning,
                         QStringLiteral("HttpRemote::addRequest() -> warning: refused form field name '") + part.key() +
                             QStringLiteral("'"));
            return;
        }
    }
    const QMutexLocker lock(&queueMutex_);
    queue_.enqueue(request);
}

int HttpRemote::status() const
{
    const QMutexLocker lock(&resultMutex_);
    return status_;
}

QByteArray HttpRemote::response() const
{
    const QMutexLocker lock(&resultMutex_);
    return response_;
}

int HttpRemote::responseCode() const
{
    const QMutexLocker lock(&resultMutex_);
    return responseCode_;
}

int HttpRemote::queuedCount() const
{
    const QMutexLocker lock(&queueMutex_);
    return static_cast<int>(queue_.size());
}

void HttpRemote::run()
{
    pass();
}

void HttpRemote::runInCurrentThread()
{
    pass();
}

void HttpRemote::setStatus(int status)
{
    const QMutexLocker lock(&resultMutex_);
    status_ = status;
}

bool HttpRemote::takeNext(RemoteRequest& request)
{
    const QMutexLocker lock(&queueMutex_);
    if (queue_.isEmpty())
        return false;
    request = queue_.dequeue();
    return true;
}

void HttpRemote::fail(Status status, const QString& text)
{
    ZTV_HTTP_LOG(kConnection | kError, text);
    setStatus(status);
    emit remoteError(status);
}

void HttpRemote::pass()
{
    const QMutexLocker passLock(&passMutex_);
    setStatus(EmptyQueue);
    RemoteRequest request;
    if (!takeNext(request)) {
        fail(EmptyQueue, QStringLiteral("HttpRemote::run() -> error: started thread but no requests"));
        ZTV_HTTP_LOG(kConnection | kDetail, QStringLiteral("HttpRemote::run() -> finished thread"));
        emit remoteFinished();
        return;
    }
    ZTV_HTTP_LOG(kConnection | kDetail, QStringLiteral("HttpRemote::run() -> started thread"));
    auto socket = std::make_unique<QTcpSocket>();
    for (bool more = true; more && running_.load(); more = takeNext(request)) {
        {
            const QMutexLocker lock(&resultMutex_);
            status_ = UnderWay;
            response_.clear();
            responseCode_ = 0;
        }
        const QString url = request.host + QLatin1Char(':') + QString::number(request.port);
        const QByteArray wire = request.toWire();
        if (!connectTo(*socket, request)) {
            if (running_.load())
                fail(NoConnection, QStringLiteral("HttpRemote::run() -> error: could not connect to host (url: ") +
                                       url + QStringLiteral(")"));
            break;
        }
        if (!writeAll(*socket, wire)) {
            if (running_.load())
                fail(WriteFailed, QStringLiteral("HttpRemote::run() -> error: could not write bytes to host (url: ") +
                                      url + QStringLiteral(")"));
            break;
        }
        QByteArray answer;
        int code = 0;
        if (!readAnswer(*socket, answer, code)) {
            if (running_.load())
                fail(ReadFailed, QStringLiteral("HttpRemote::run() -> error: could not read bytes from host (url: ") +
                                     url + QStringLiteral(")"));
            break;
        }
        {
            const QMutexLocker lock(&resultMutex_);
            status_ = Answered;
            response_ = answer;
            responseCode_ = code;
        }
        if (!request.keepAlive)
            socket->abort();
    }
    if (!running_.load())
        setStatus(UnderWay);
    ZTV_HTTP_LOG(kConnection | kDetail, QStringLiteral("HttpRemote::run() -> finished thread"));
    socket->abort();
    socket.reset();
    emit remoteFinished();
}

bool HttpRemote::connectTo(QTcpSocket& socket, const RemoteRequest& request)
{
    if (socket.state() == QAbstractSocket::ConnectedState && socket.peerName() == request.host &&
        socket.peerPort() == request.port)
        return true;
    socket.abort();
    socket.connectToHost(request.host, request.port);
    QElapsedTimer watch;
    watch.start();
    while (running_.load() && watch.elapsed() < kConnectTimeoutMs) {
        if (socket.waitForConnected(kWaitSliceMs))
            return true;
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return false;
    }
    return false;
}

bool HttpRemote::writeAll(QTcpSocket& socket, const QByteArray& bytes)
{
    if (socket.write(bytes) != bytes.size())
        return false;
    QElapsedTimer watch;
    watch.start();
    while (socket.bytesToWrite() > 0) {
        if (!running_.load() || watch.elapsed() > kWriteTimeoutMs || socket.state() != QAbstractSocket::ConnectedState)
            return false;
        socket.waitForBytesWritten(kWaitSliceMs);
    }
    return true;
}

bool HttpRemote::readAnswer(QTcpSocket& socket, QByteArray& answer, int& code)
{
    QByteArray data;
    qsizetype headEnd = -1;
    qint64 length = -1;
    bool chunked = false;
    bool closed = false;
    QElapsedTimer watch;
    watch.start();
    for (;;) {
        if (headEnd < 0) {
            const qsizetype crlf = data.indexOf("\r\n\r\n");
            const qsizetype lf = data.indexOf("\n\n");
            if (crlf >= 0 && (lf < 0 || crlf < lf))
                headEnd = crlf + 4;
            else if (lf >= 0)
                headEnd = lf + 2;
            if (headEnd >= 0) {
                const QList<QByteArray> lines = data.left(headEnd).split('\n');
                const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
                code = statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
                for (const QByteArray& line : lines) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon <= 0)
                        continue;
                    const QByteArray name = line.left(colon).trimmed().toLower();
                    const QByteArray value = line.mid(colon + 1).trimmed();
                    if (name == "content-length")
                        length = value.toLongLong();
                    else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                        chunked = true;
                }
                if (length > kMaxAnswerBytes)
                    return false;
            }
        }
        if (headEnd >= 0) {
            if (chunked) {
                QByteArray body;
                if (decodeChunked(data.mid(headEnd), body)) {
                    answer = data.left(headEnd) + body;
                    return true;
                }
            } else if (length >= 0 && data.size() - headEnd >= length) {
                answer = data.left(headEnd + static_cast<qsizetype>(length));
                return true;
            }
        }
        if (closed) {
            // Without length or chunks the answer ends with the connection.
            if (headEnd >= 0 && length < 0 && !chunked) {
                answer = data;
                return true;
            }
            return false;
        }
        if (data.size() > kMaxAnswerBytes || !running_.load() || watch.elapsed() > kAnswerTimeoutMs)
            return false;
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kWaitSliceMs) &&
            socket.state() == QAbstractSocket::ConnectedState)
            continue;
        closed = socket.state() != QAbstractSocket::ConnectedState;
        data += socket.readAll();
    }
}

} // namespace ZTV
