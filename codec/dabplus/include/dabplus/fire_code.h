#pragma once

// Fire code of the DAB+ superframe header (ETSI TS 102 563, 5.2): generator (x^11 + 1)(x^5 + x^3 + x^2 + x + 1)
// over header bytes 2 to 10 followed by the 16 check bits in bytes 0 and 1. It corrects one burst of up to
// 6 bits within the 88-bit code word.

#include <cstdint>

enum class FirecodeResult : int { Clean = 0, Corrected = 1, Uncorrectable = 2 };

/// Checks (and with correct set, repairs in place) the Fire code of the 11 header bytes.
FirecodeResult DABplusParser_FirecodeCheck(std::uint8_t* header, bool correct);
/// The Fire code (bytes 0-1) of header bytes 2 to 10.
std::uint16_t DABplusParser_FirecodeCompute(const std::uint8_t* header);
