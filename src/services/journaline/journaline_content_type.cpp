#include "services/journaline/journaline_content_type.h"

namespace ZTV {

namespace {

struct RendererType {
    const char* mime;
    HttpContentType type;
};

// The renderer's own types, compared exactly.
constexpr RendererType kRendererTypes[] = {
    {"text/html", HttpContent::Html},
    {"application/json", HttpContent::Json},
    {"text/css", HttpContent::Css},
    {"text/javascript", HttpContent::JavaScript},
    {"application/vnd.google-earth.kml+xml", HttpContent::Kml},
    {"application/octet-stream", HttpContent::Pdf},
};

// Image types that a broadcast object may name, compared without regard to case.
constexpr RendererType kImageTypes[] = {
    {"image/png", HttpContent::Png}, {"image/jpeg", HttpContent::Jpeg}, {"image/jpg", HttpContent::Jpeg},
    {"image/gif", HttpContent::Gif}, {"image/bmp", HttpContent::Bmp},
};

} // namespace

HttpContentType journalineContentType(const QString& rendererType, bool* known)
{
    if (known)
        *known = true;
    for (const RendererType& entry : kRendererTypes)
        if (rendererType == QLatin1String(entry.mime))
            return entry.type;
    for (const RendererType& entry : kImageTypes)
        if (rendererType.compare(QLatin1String(entry.mime), Qt::CaseInsensitive) == 0)
            return entry.type;
    // HttpContent::Pdf is the server's application/octet-stream.
    if (rendererType.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
        return HttpContent::Pdf;
    if (known)
        *known = false;
    return HttpContent::Html;
}

} // namespace ZTV
