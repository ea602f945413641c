#pragma once

#include <cstdint>
#include <span>

namespace dab {

/// RS(255,239) over GF(2^8) with field polynomial x^8 + x^4 + x^3 + x^2 + 1 and generator roots
/// alpha^0 .. alpha^15 (ETSI EN 300 401, 5.3.5: packet-mode FEC). codeword[i] is the coefficient of x^i:
/// parity at 0..15, data above. Corrects up to 8 byte errors in place; returns their number, or -1 when
/// the codeword cannot be corrected. Errors found at or above validLength also count as uncorrectable
/// (a shortened code has zeros there).
int rsDecode(std::span<std::uint8_t, 255> codeword, int validLength = 255);

/// The 16 parity bytes for data in codeword[16..254] (used to build test frames).
void rsEncode(std::span<std::uint8_t, 255> codeword);

} // namespace dab
