#pragma once

namespace Common::Tools {

/// Diagnostic text of a MOT decoder status code; "no error" for codes without a text.
const char* motDecoderErrorText(const int& code);

/// Diagnostic text of a zlib result code.
const char* zlibErrorText(int code);

} // namespace Common::Tools
