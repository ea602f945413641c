#pragma once

namespace codec::sbr {

/// ISO/IEC 14496-3, Annex 4.A: SBR noise table V (real, imaginary).
extern const float kSbrNoiseTable[512][2];

} // namespace codec::sbr
