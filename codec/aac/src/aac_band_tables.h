#pragma once

#include <cstdint>

namespace codec::aac {

/// Scale-factor band offsets of one window length at one sampling rate.
struct BandTable {
    int count;
    std::int16_t offsets[52];
};

extern const BandTable kBandOffsets960[13];
extern const BandTable kBandOffsets120[13];
extern const BandTable kBandOffsets1024[13];
extern const BandTable kBandOffsets128[13];

} // namespace codec::aac
