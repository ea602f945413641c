#pragma once

// Residual signals of ISO/IEC 23003-1: per box, AAC individual channel streams of 1024 lines per residual frame,
// read from the frame's residual extension and converted from the MDCT domain into QMF slots (MDCT-to-QMF
// conversion), then taken through the box's hybrid analysis. A residual frame ends half-way into the next one:
// each boundary finishes the previous stream's second half and starts the current one's first half.

#include <cstdint>

#include "hybrid_filterbank.h"
#include "mps_bit_reader.h"
#include "spatial_frame.h"
#include "surround/residual_stream.h"

struct MpsSpatialDecoder;
struct MpsSetup;

inline constexpr int kMpsMaxResidualFrames = 4;
/// Rows of a residual QMF buffer: one per slot of the longest frame.
inline constexpr int kMpsResidualRows = kMpsMaxSlots;

enum MpsResidualStatus : std::int32_t {
    kMpsResidualReadError = -1,
    kMpsResidualTransformLength = -962,
    kMpsResidualBands = -966,
    kMpsResidualWindowSequence = -967,
    kMpsResidualNoWindows = -979,
};

struct MpsResidualState {
    std::int32_t samplingFrequencyIndex; ///< of ISO/IEC 14496-3 (96000 Hz -> 0 .. 7350 Hz -> 12)
    std::int32_t counter;                ///< residual frames of the spatial frame started so far
    std::int32_t slot;                   ///< the slot at which the next residual frame boundary is processed
    /// Where each box's stream of each residual frame starts, in bits into the frame's residual bytes; -1 none.
    std::int32_t position[kMpsMaxBoxes][kMpsMaxResidualFrames];
    AacResidualStream stream;
    MpsResidualReader read; ///< the AAC decoder's stream reader; null reads every stream as damaged
    std::int32_t qmfRe[kMpsMaxBoxes][kMpsResidualRows][kMpsMaxQmfBands];
    std::int32_t qmfIm[kMpsMaxBoxes][kMpsResidualRows][kMpsMaxQmfBands];
    MpsHybridAnalysis hybrid[kMpsMaxBoxes];
    std::int32_t hybRe[kMpsMaxBoxes][kMpsMaxHybridBands];
    std::int32_t hybIm[kMpsMaxBoxes][kMpsMaxHybridBands];
};

/// Prepares the residual decoder for a set-up: sampling-frequency index, cleared buffers and hybrid states.
void MpsResidual_Setup(MpsResidualState* state, const MpsSetup& setup);
/// The residual data of a frame's residual extension: the ICC differences of the OTT boxes with residual into
/// frame->iccDifference and the position of every box's stream of every residual frame. 0 or a negative MpsStatus.
std::int32_t MpsFrame_ParseResidualData(MpsSpatialDecoder* decoder, MpsSpatialFrame* frame);
/// One residual frame boundary: finishes the previous residual frame and starts the current one. 0 or an error.
std::int32_t MpsResidual_DecodeFrame(MpsSpatialDecoder* decoder);
/// Hybrid analysis of slot s of every box with residual into the residual hybrid rows.
void MpsResidual_HybridAnalysis(MpsSpatialDecoder* decoder, int slot);

/// Reads one stream at the reader's position into state->stream: the window sequence (0..3) or -1 (also without
/// a reader).
int MpsResidual_ReadIcs(MpsResidualState* state, MpsBitReader* reader);
/// Converts a decoded stream (lines, exponents of ISO/IEC 14496-3 units) into the QMF slots 0..slots-1 of rows
/// re/im: part 1 assigns the second half of the output, part 0 adds the first half. Fills bands 0..fillBands-1 of
/// qmfBands. downShift lowers the result by the downmix gain's exponent. 0 or a MpsResidualStatus.
std::int32_t MpsResidual_MdctToQmf(int qmfBands, int slots, const AacResidualStream& stream,
                                   std::int32_t (*re)[kMpsMaxQmfBands], std::int32_t (*im)[kMpsMaxQmfBands], int part,
                                   int fillBands, bool realValued, int downShift);
