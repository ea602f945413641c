#include "common/http/http_content_type.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 17> kMimeNames = {
    "application/vnd.google-earth.kml+xml",
    "application/octet-stream",
    "application/json",
    "application/zip",
    "audio/aac",
    "audio/mpeg",
    "audio/x-wav",
    "binary/octet-stream",
    "image/bmp",
    "image/gif",
    "image/x-icon",
    "image/jpeg",
    "image/png",
    "text/css",
    "text/javascript",
    "text/html",
    "text/xml",
};

struct FileEnding {
    std::string_view ending;
    HttpContentType type;
};

// Compared in this order: the first match wins.
constexpr FileEnding kFileEndings[] = {
    {".eib", HttpContent::Binary}, {".ehb", HttpContent::Binary},    {".kml", HttpContent::Kml},
    {".pdf", HttpContent::Pdf},    {".json", HttpContent::Json},     {".zip", HttpContent::Zip},
    {".aac", HttpContent::Aac},    {".mp3", HttpContent::Mp3},       {".wav", HttpContent::Wav},
    {".bmp", HttpContent::Bmp},    {".gif", HttpContent::Gif},       {".ico", HttpContent::Icon},
    {".jpg", HttpContent::Jpeg},   {".jpeg", HttpContent::Jpeg},     {".png", HttpContent::Png},
    {".css", HttpContent::Css},    {".js", HttpContent::JavaScript}, {".xml", HttpContent::Xml},
};

struct StatusText {
    int status;
    std::string_view text;
};

constexpr StatusText kStatusTexts[] = {
    {200, "OK"}, {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"},
};

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString httpContentTypeName(HttpContentType type)
{
    if (type < 0 || type >= static_cast<int>(kMimeNames.size()))
        return latin1(kMimeNames[HttpContent::Html]);
    return latin1(kMimeNames[static_cast<std::size_t>(type)]);
}

HttpContentType httpContentTypeForFile(const QString& fileName)
{
    for (const FileEnding& entry : kFileEndings) {
        if (fileName.endsWith(latin1(entry.ending), Qt::CaseInsensitive))
            return entry.type;
    }
    return HttpContent::Html;
}

HttpContentType httpContentTypeFromMime(const QString& mime)
{
    if (mime == QLatin1String("image/jpg"))
        return HttpContent::Jpeg;
    for (std::size_t i = 0; i < kMimeNames.size(); ++i) {
        if (mime == latin1(kMimeNames[i]))
            return static_cast<HttpContentType>(i);
    }
    return HttpContent::Html;
}

QString httpStatusText(int status)
{
    for (const StatusText& entry : kStatusTexts) {
        if (entry.status == status)
            return latin1(entry.text);
    }
    return QStringLiteral("unknown");
}
