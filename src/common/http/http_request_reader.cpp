#include "common/http/http_request_reader.h"

#include <QRegularExpression>
#include <QUrl>

#include "common/http/http_request.h"

namespace {

int methodNumber(const QString& word)
{
    if (word == QLatin1String("GET"))
        return HttpRequest::Get;
    if (word == QLatin1String("HEAD"))
        return HttpRequest::Head;
    if (word == QLatin1String("POST"))
        return HttpRequest::Post;
    return HttpRequest::OtherMethod;
}

QByteArray withoutCarriageReturn(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

HttpRequestReader::Result HttpRequestReader::next(HttpRequestHead& head)
{
    // Empty lines before a request line are allowed and skipped.
    qsizetype start = 0;
    while (start < buffer_.size() && (buffer_[start] == '\r' || buffer_[start] == '\n'))
        ++start;
    if (start > 0) {
        buffer_.remove(0, start);
        start = 0;
    }

    qsizetype end = -1;
    for (qsizetype pos = 0;;) {
        const qsizetype lineFeed = buffer_.indexOf('\n', pos);
        if (lineFeed < 0)
            break;
        if (withoutCarriageReturn(buffer_.mid(pos, lineFeed - pos)).isEmpty()) {
            end = lineFeed + 1;
            break;
        }
        pos = lineFeed + 1;
    }
    if (end < 0)
        return buffer_.size() > kMaxHeadBytes ? Result::Bad : Result::NeedMore;
    if (end > kMaxHeadBytes)
        return Result::Bad;

    const QByteArray block = buffer_.left(end);
    const QList<QByteArray> lines = block.split('\n');
    static const QRegularExpression requestLine(QStringLiteral("^(HEAD|GET|POST)\\s*([^\\s]*)[\\s]*HTTP/\\d\\.\\d"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = requestLine.match(QString::fromLatin1(withoutCarriageReturn(lines[0])));
    if (!match.hasMatch())
        return Result::Bad;

    HttpRequestHead parsed;
    parsed.method = methodNumber(match.captured(1));
    parsed.target = match.captured(2);
    parsed.raw = QString::fromLatin1(block);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutCarriageReturn(lines[i]);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        parsed.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }

    if (parsed.headers.contains("transfer-encoding"))
        return Result::Bad;
    qint64 bodyLength = 0;
    if (parsed.headers.contains("content-length")) {
        bool ok = false;
        bodyLength = parsed.headers.value("content-length").toLongLong(&ok);
        if (!ok || bodyLength < 0 || bodyLength > kMaxBodyBytes)
            return Result::Bad;
    }
    if (buffer_.size() - end < bodyLength)
        return Result::NeedMore;

    buffer_.remove(0, end + static_cast<qsizetype>(bodyLength));
    head = std::move(parsed);
    return Result::Request;
}

bool isLocalHostHeader(const HttpRequestHead& head)
{
    if (!head.headers.contains("host"))
        return true;
    QByteArray host = head.headers.value("host");
    const qsizetype colon = host.lastIndexOf(':');
    if (colon >= 0) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (!ok || port < 0 || port > 65535)
            return false;
        host.truncate(colon);
    }
    host = host.toLower();
    return host == "127.0.0.1" || host == "localhost";
}

bool hasForeignOrigin(const HttpRequestHead& head, quint16 port)
{
    if (head.headers.contains("sec-fetch-site")) {
        const QByteArray site = head.headers.value("sec-fetch-site").toLower();
        if (site != "same-origin" && site != "none")
            return true;
    }
    if (head.headers.contains("origin")) {
        const QByteArray origin = head.headers.value("origin").toLower();
        const QByteArray portText = QByteArray::number(port);
        if (origin != "http://127.0.0.1:" + portText && origin != "http://localhost:" + portText)
            return true;
    }
    return false;
}

QString refererPath(const HttpRequestHead& head)
{
    const QByteArray referer = head.headers.value("referer");
    if (referer.isEmpty())
        return QString();
    QString path = QUrl(QString::fromLatin1(referer)).path(QUrl::FullyEncoded);
    static const QRegularExpression slashRuns(QStringLiteral("/{2,}"));
    path.replace(slashRuns, QStringLiteral("/"));
    return path;
}
