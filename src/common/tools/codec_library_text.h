#pragma once

#include <QString>

namespace ZTV {

/// The codec tool library's title, " v" and version text, read from the information record that the
/// library fills into one cleared record; empty when it fills none.
QString codecLibraryText();

} // namespace ZTV
