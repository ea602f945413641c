#pragma once

// Entropy decoding of the spatial parameters of ISO/IEC 23003-1: EcDataPair (grouped PCM, one- and
// two-dimensional Huffman coding, pilot values, frequency- and time-differential reconstruction) and the run-length
// coded envelope reshaping data.

#include <cstdint>

#include "huffman_tables.h"
#include "mps_bit_reader.h"

inline constexpr int kMpsMaxDataBands = 28;

/// One decoding request: one set, or a pair of consecutive sets, of `bands` data bands.
struct MpsEcRequest {
    int type;                    ///< MpsParamType
    bool coarse;                 ///< coarse quantisation
    int bands;                   ///< data bands, 1..28
    bool pair;                   ///< two sets
    bool allowTime;              ///< time differences allowed for the first set
    const std::int8_t* previous; ///< the previous values per data band (index domain, this resolution)
};

/// Decodes into out[0] (and out[1] for a pair), in the index domain (quantiser index minus the offset).
/// Nothing is written unless the call succeeds. 0, kMpsHuffmanError, kMpsGroupedPcmError or kMpsEcType.
std::int32_t MpsEc_DataPair(MpsBitReader* reader, const MpsEcRequest& request, std::int8_t out[2][kMpsMaxDataBands]);

/// The envelope reshaping indices of one channel: count values.
std::int32_t MpsEc_ReshapeRunLength(MpsBitReader* reader, std::int8_t* out, int count);

/// Grouped PCM of ISO/IEC 23003-1: count values of `levels` levels each; 0, or -1 for an unknown level count.
std::int32_t MpsEc_GroupedPcm(MpsBitReader* reader, int* values, int count, int levels);
