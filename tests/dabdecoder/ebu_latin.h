#pragma once

// Test-side encoding of label texts into the EBU Latin based repertoire that the receiver decodes
// (ETSI TS 101 756, Annex C, in the older form the receiver keeps).

#include <cstdint>
#include <string>
#include <vector>

namespace test {

/// The label bytes of a UTF-8 text; throws std::invalid_argument for a character outside the table.
std::vector<std::uint8_t> encodeEbuLatin(const std::string& utf8);

/// The label's characters selected by the 16-bit character flag field (bit 15 = first character).
std::vector<std::uint8_t> shortLabel(const std::uint8_t* label, std::uint16_t flags);

/// Label bytes without trailing blanks.
std::vector<std::uint8_t> trimmed(const std::uint8_t* label, std::size_t length);

} // namespace test
