#pragma once

#include <QString>

/// MIME type of a reply or of a form part, by number. Values outside the table read as text/html.
using HttpContentType = int;

namespace HttpContent {
constexpr HttpContentType Kml = 0;
constexpr HttpContentType Pdf = 1; ///< served as application/octet-stream
constexpr HttpContentType Json = 2;
constexpr HttpContentType Zip = 3;
constexpr HttpContentType Aac = 4;
constexpr HttpContentType Mp3 = 5;
constexpr HttpContentType Wav = 6;
constexpr HttpContentType Binary = 7;
constexpr HttpContentType Bmp = 8;
constexpr HttpContentType Gif = 9;
constexpr HttpContentType Icon = 10;
constexpr HttpContentType Jpeg = 11;
constexpr HttpContentType Png = 12;
constexpr HttpContentType Css = 13;
constexpr HttpContentType JavaScript = 14;
constexpr HttpContentType Html = 15; ///< the default type
constexpr HttpContentType Xml = 16;
} // namespace HttpContent

QString httpContentTypeName(HttpContentType type);
/// By the ending of the name, ignoring case; text/html when none matches.
HttpContentType httpContentTypeForFile(const QString& fileName);
/// Exact, case-sensitive comparison; text/html when none matches.
HttpContentType httpContentTypeFromMime(const QString& mime);
QString httpStatusText(int status);
