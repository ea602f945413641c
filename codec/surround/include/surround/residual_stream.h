#pragma once

// One individual channel stream of 1024 lines (ISO/IEC 14496-3) read on its own, outside an AAC frame: the form in
// which MPEG Surround (ISO/IEC 23003-1) carries its residual signals. The AAC decoder reads such streams; the
// MPEG Surround decoder reaches that reader through the function its opener hands it.

#include <cstdint>

#include "ksv/bit_buffer.h"

inline constexpr int kAacResidualLines = 1024;
inline constexpr int kAacResidualShortLines = 128;

/// A decoded stream: line m of window w stands for m x 2^(windowExponent[w] - 30) in the units of ISO/IEC 14496-3.
struct AacResidualStream {
    std::int32_t spectrum[kAacResidualLines]; ///< eight short windows: 8 blocks of 128 lines
    std::int16_t windowExponent[8];           ///< window 0 only for long windows
    std::int32_t windowSequence;              ///< 0 only long, 1 long start, 2 eight short, 3 long stop
};

/// Reads one stream with the band tables of the sampling-frequency index (0..12) into out: the window sequence
/// (0..3), or -1 when the stream is damaged or runs past the reader's end.
using MpsResidualReader = int (*)(KsvBitReader* reader, int samplingFrequencyIndex, AacResidualStream* out);
