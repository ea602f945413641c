#pragma once

// Parametric stereo of a mono SBR element (ISO/IEC 14496-3, 8.6.4): the ps_data parser, the parameter
// decoding and the processing of the QMF slot matrix into a left and a right channel.

#include <complex>
#include <cstdint>

#include "ksv/bit_buffer.h"
#include "sbr_internal.h"

namespace codec::sbr {

using Complex = std::complex<float>;

constexpr int kMaxPsEnvelopes = 5;
constexpr int kMaxParams = 34;
constexpr int kParBands = 20;
constexpr int kGroups = 22;
constexpr int kHybridGroups = 10;
constexpr int kHybridSubbands = 12;
constexpr int kHybridTaps = 13;
constexpr int kAllpassBands = 23; ///< QMF bands below this go through the all-pass links
constexpr int kDelay14Start = 23;
constexpr int kDelay1Start = 35;
constexpr int kLongDelay = 14;
constexpr int kLinkDelays[3] = {3, 4, 5};
constexpr int kNumParams[3] = {10, 20, 34};
constexpr int kFixedEnvelopes[4] = {0, 1, 2, 4};

/// Hybrid subband of each hybrid group and the parameter band of each group.
constexpr int kGroupSubband[kHybridGroups] = {6, 7, 0, 1, 2, 3, 9, 8, 10, 11};
constexpr int kGroupParBand[kGroups] = {1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
/// QMF band ranges of groups 10..21.
constexpr int kGroupStart[kGroups - kHybridGroups + 1] = {3, 4, 5, 6, 7, 8, 9, 11, 14, 18, 23, 35, 64};

struct Link {
    Complex ring[5]{};
    int position = 0;
};

/// Decorrelation state of one band: fractional delay of two slots and three all-pass links.
struct AllpassBand {
    Complex fract[2]{};
    Link links[3];
    Complex phiFract;
    Complex q[3];
    float a[3]{};
};

struct PsDecoder {
    int numSlots = 32;
    bool restart = true;
    // Parameters.
    bool newData = false;
    bool active = false;
    bool headerSeen = false;
    bool enableIid = false, enableIcc = false, enableExt = false;
    int iidMode = 0, iccMode = 0;
    int frameClass = 0;
    int numEnv = 0;
    int borders[kMaxPsEnvelopes + 2]{};
    std::uint8_t iidDt[kMaxPsEnvelopes]{}, iccDt[kMaxPsEnvelopes]{};
    std::int8_t iid[kMaxPsEnvelopes][kMaxParams]{}, icc[kMaxPsEnvelopes][kMaxParams]{};
    std::int8_t prevIid[kMaxParams]{}, prevIcc[kMaxParams]{};
    // Decoded, in 20 bands per envelope.
    int envelopes = 0;
    int envBorders[kMaxPsEnvelopes + 2]{};
    std::int8_t iid20[kMaxPsEnvelopes + 1][kParBands]{}, icc20[kMaxPsEnvelopes + 1][kParBands]{};
    bool fineIid = false;
    // Processing state.
    Complex hybridHistory[3][kHybridTaps]{};
    AllpassBand hybridBands[kHybridSubbands];
    AllpassBand qmfBands[kAllpassBands];
    Complex longDelay[kLongDelay][kDelay1Start - kDelay14Start]{};
    int longDelayPosition = 0;
    Complex shortDelay[64 - kDelay1Start]{};
    float peakDecay[kParBands]{}, smoothPeakDiff[kParBands]{}, smoothPower[kParBands]{};
    float h[4][kGroups]{}; ///< h11, h12, h21, h22 reached at the end of the last envelope
    int prevUsb = 0;
};

/// Creates or resets the record for a core frame of 960 or 1024 samples; -1 otherwise or without memory.
int PsDecoder_Init(PsDecoder** slot, int coreFrameLength);
void PsDecoder_Free(PsDecoder** slot);

/// ps_data; the number of bits consumed.
int Ps_Parse(PsDecoder* ps, KsvBitReader* reader, int bitsAvailable);

/// Whether the frame brought parametric-stereo data that wait to be decoded.
bool PsDecoder_HasNewData(const PsDecoder* ps);
bool PsDecoder_WasActive(const PsDecoder* ps);
/// After a frame error: the held parameters apply again and the header is forgotten.
void PsDecoder_ClearAfterError(PsDecoder* ps);
/// Turns the parsed indices into absolute ones per envelope, in 20 bands, with the envelope borders.
void Ps_DecodeParameters(PsDecoder* ps, int slots);
/// Marks the state to restart at the next frame with parametric stereo.
void PsDecoder_MarkRestart(PsDecoder* ps);

/// Runs parametric stereo over rows 0..slots-1 of the mono channel: the left result replaces them, the
/// right result goes to the right channel's rows (which must not alias the left ones).
void PsDecoder_ApplyFrame(PsDecoder* ps, SbrChannel* left, SbrChannel* right, int slots, int usb);

} // namespace codec::sbr
