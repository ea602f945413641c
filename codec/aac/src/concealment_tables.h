#pragma once

#include <cstdint>

namespace codec::aac {

/// 512 fixed pseudo-random signs for concealed spectra: bit i of word i / 32.
extern const std::uint32_t kRandomSignBits[16];

} // namespace codec::aac
