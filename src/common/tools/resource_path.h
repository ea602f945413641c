#pragma once

#include <QString>

namespace Common::Tools {

/// The file to serve or load for a resource path: style root + theme path + path, then style root + path, then
/// the built-in ":" + theme path + path, else ":" + path. One leading "/" of path is dropped. The disk candidates
/// are skipped when the style root is empty; a path with a ".." segment gives an empty result.
QString resolveResourcePath(const QString& styleRoot, const QString& themePath, const QString& path);

} // namespace Common::Tools
