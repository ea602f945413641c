#pragma once

#include <QString>

namespace Common::Tools {

/// A short duration text such as "1h 2m 5s", "2m" or "0s".
QString formatDuration(const int& seconds);

/// Line break tags become CR LF, every other tag is removed; entities stay.
QString htmlToPlainText(const QString& text);

} // namespace Common::Tools
