#pragma once

#include <cstdint>

namespace codec::sbr {

/// ISO/IEC 14496-3, Annex 4.A: SBR noise table V (real, imaginary) as round(4096 V).
extern const std::int16_t kSbrNoiseTable[512][2];

} // namespace codec::sbr
