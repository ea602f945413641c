#pragma once

#include <QString>

namespace Platform {

/// Bytes free to this user on the volume of path; -1 when the query fails.
qint64 freeDiskBytes(const QString& path);

} // namespace Platform
