#pragma once

#include <QString>

#include "common/http/http_content_type.h"

namespace ZTV {

/// The reply type for a MIME type that the Journaline renderer reported. Broadcast images come as
/// "image/" + the type their object names; jpeg, jpg, gif, bmp and png keep their types, any other image
/// and octet-stream go out as application/octet-stream, so that no broadcast bytes are served as a page.
/// `known` is false for a type outside the table, which is answered as HTML.
HttpContentType journalineContentType(const QString& rendererType, bool* known = nullptr);

} // namespace ZTV
