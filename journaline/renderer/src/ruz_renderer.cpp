#include "journaline/ruz_renderer.h"

#include <QStringList>
#include <cstdio>
#include <ctime>

RUZRenderer::RUZRenderer() : startTime(static_cast<std::int64_t>(std::time(nullptr))) {}

RUZRenderer::~RUZRenderer() = default;

int RUZRenderer::initRenderer(bool crcCheck, std::uint8_t extHeaderLength)
{
    debug = false;
    return NSJAPIProvider::init(crcCheck, extHeaderLength);
}

void RUZRenderer::setStyleRoot(const char* root)
{
    styleRoot = QString::fromUtf8(root);
}

void RUZRenderer::setTheme(const char* themeName)
{
    theme = QString::fromUtf8(themeName);
}

void RUZRenderer::setPageRoot(const char* root)
{
    pageRoot = QString::fromUtf8(root);
}

void RUZRenderer::setAddHttpHeader(bool add)
{
    addHttpHeader = add;
}

int RUZRenderer::setAutoCycle(const std::vector<std::uint16_t>& ids, int interval)
{
    autoCycleIds = ids;
    autoCycleInterval = interval;
    autoCycle = true;
    return 0;
}

QString RUZRenderer::getContentType() const
{
    return contentType;
}

int RUZRenderer::handleRequest(const QString& raw, QByteArray& reply)
{
    RUZRequest request;
    const QString error = parseRequest(raw, request);
    if (!error.isEmpty()) {
        std::fputs(error.toUtf8().constData(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return -1;
    }
    if (parameters.contains("hist")) {
        const QStringList pieces = parameters.value("hist").split(',');
        if (pieces.size() <= kRUZMaxPathEntries) {
            RUZHistoryPath path;
            path.lastIndex = static_cast<std::uint8_t>(pieces.size() - 1);
            for (int i = 0; i < pieces.size(); ++i)
                path.ids[i] = pieces[i].toUShort();
            setHistoryPath(&path);
        }
    }
    return render(request, reply);
}

QString RUZRenderer::parseRequest(const QString& raw, RUZRequest& request)
{
    const QString text = urlDecode(raw);
    parameters.clear();
    request.raw = raw;
    const qsizetype lineEnd = text.indexOf("\r\n");
    if (lineEnd < 0)
        return "Unable to parse http request '" + raw + "'";
    QString line = text.left(lineEnd);
    if (!line.startsWith("GET "))
        return "Invalid http request '" + raw + "'";
    line = line.mid(4);
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return "Unable to parse http request '" + raw + "'";
    request.path = line.left(blank);
    const qsizetype slash = request.path.lastIndexOf('/');
    if (slash < 0)
        return "Unable to parse http request '" + raw + "'";
    request.dir = request.path.left(slash + 1);
    const QString name = request.path.mid(slash + 1);
    const qsizetype question = name.indexOf('?');
    debug = false;
    if (question < 0) {
        request.file = name;
    } else {
        request.file = name.left(question);
        for (const QString& pair : name.mid(question + 1).split('&')) {
            const qsizetype equals = pair.indexOf('=');
            const QString key = equals < 0 ? pair : pair.left(equals);
            parameters.insert(key, equals < 0 ? QString() : pair.mid(equals + 1));
            if (key.toLower() == "debug")
                debug = true;
        }
    }
    return "";
}

int RUZRenderer::buildHttpResponse(QByteArray& reply, const QString& type, int length)
{
    contentType = type;
    if (!addHttpHeader)
        return length;
    const QString lower = type.toLower();
    QByteArray header = lower == "404"   ? "HTTP/1.0 404 Not found\n"
                        : lower == "500" ? "HTTP/1.0 500 An internal error occured\n"
                                         : "HTTP/1.0 200 OK\n";
    header += "Server: Pelgrane/2012-06-19_v1.5.5\nContent-Length: " + QByteArray::number(length) +
              "\nContent-Language: en\nContent-Type: " + type.toUtf8() + "; charset=utf-8\n\n";
    reply.prepend(header);
    return static_cast<int>(header.size()) + length;
}

QString RUZRenderer::urlDecode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    auto hex = [](QChar c) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += QChar(static_cast<ushort>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray RUZRenderer::stripControlCodes(const QByteArray& bytes)
{
    return ::stripControlCodes(bytes.constData(), static_cast<int>(bytes.size()));
}

QByteArray stripControlCodes(const char* data, int length)
{
    QByteArray out;
    out.reserve(length);
    for (int i = 0; i < length;) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x10 && c <= 0x14) {
            ++i;
        } else if (c == 0x1A || c == 0x1B) {
            i += i + 1 < length ? static_cast<unsigned char>(data[i + 1]) + 3 : 3;
        } else if (c == 0x1C || c == 0x1D) {
            i += 2;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

std::vector<std::uint32_t> decodeUtf8(const QByteArray& bytes)
{
    std::vector<std::uint32_t> out;
    out.reserve(bytes.size());
    bool skipping = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b <= 0xBF) {
            if (!skipping) {
                out.push_back(0xFFFF);
                skipping = true;
            }
            ++i;
            continue;
        }
        skipping = false;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int n = b <= 0xDF ? 1 : b <= 0xEF ? 2 : b <= 0xF7 ? 3 : b <= 0xFB ? 4 : b <= 0xFD ? 5 : 0;
        if (n == 0) {
            out.push_back(0xFFFF);
            skipping = true;
            ++i;
            continue;
        }
        std::uint32_t value = b & (0xFF >> (n + 2));
        ++i;
        bool complete = true;
        for (int k = 0; k < n; ++k) {
            if (i >= bytes.size() || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
                complete = false;
                break;
            }
            value = value << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
            ++i;
        }
        if (!complete) {
            out.push_back(0xFFFF);
            skipping = true;
            continue;
        }
        out.push_back(value);
    }
    return out;
}
