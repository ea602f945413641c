#pragma once

#include <QByteArray>

namespace Common::Tools {

/// Raw deflate (RFC 1951, no header), level 9, window bits 11, into at most input.size() bytes. False when the
/// stream does not end inside that space (a result that would not be smaller) or zlib fails.
bool rawDeflate(const QByteArray& input, QByteArray& output);

} // namespace Common::Tools
