#pragma once

#include <QString>

namespace Common::Tools {

/// Decodes each character reference ("&amp;", "&#38;", "&#x26;" and the named ones the program's texts use)
/// once, left to right, as a browser does: "&amp;lt;" gives "&lt;". One that names no character stays.
QString decodeCharacterReferences(const QString& text);

/// The plain text of a short HTML message, as a tray balloon shows it: the tags as htmlToPlainText leaves
/// them, then every character reference decoded once.
QString balloonText(const QString& html);

} // namespace Common::Tools
