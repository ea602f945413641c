#pragma once

#include <QString>

namespace Common::Tools {

/// A short duration text such as "1h 2m 5s", "2m" or "0s".
QString formatDuration(const int& seconds);

/// Line break tags become CR LF, every other tag is removed; entities stay.
QString htmlToPlainText(const QString& text);

/// Decodes each character reference ("&amp;", "&#38;", "&#x26;" and the named ones the program's texts use)
/// once, left to right, as a browser does: "&amp;lt;" gives "&lt;". One that names no character stays.
QString decodeCharacterReferences(const QString& text);

/// The plain text of a short HTML message, as a tray balloon shows it: the tags as above, then every
/// character reference decoded once.
QString balloonText(const QString& html);

} // namespace Common::Tools
