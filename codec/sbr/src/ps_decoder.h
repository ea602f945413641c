#pragma once

// Parametric stereo of a mono SBR element (ISO/IEC 14496-3, 8.6.4, baseline: 10 or 20 stereo bands, 34
// mapped to 20, IPD/OPD skipped, one rotation mixing for every ICC mode): the ps_data parser, the
// parameter decoding, and the fixed-point processing of the QMF slot matrix into a left and a right
// channel, slot by slot.
//
// Number formats: QMF samples are 32-bit with a block exponent (SbrQmfScale: stored = value x
// 2^(exponent + 7)); during a frame the rows and the whole decorrelator and hybrid state share the frame's
// common exponent l (stored = value x 2^(7 - l)), and the mixed output carries a further factor 1/8.
// Mixing coefficients and IID scale factors are Q30, angles Q29 (pi = 1686629760), phase factors Q31.

#include <cstdint>

#include "ksv/bit_buffer.h"
#include "sbr_internal.h"

namespace codec::sbr {

/// Block exponents of a channel's slot matrix: lbScale and hbScale for the new rows' low band (below kx)
/// and high band, ovLbScale and ovHbScale for the overlap rows.
struct SbrQmfScale {
    std::int32_t lbScale = -7;
    std::int32_t ovLbScale = -7;
    std::int32_t hbScale = -7;
    std::int32_t ovHbScale = -7;
};

constexpr int kMaxPsEnvelopes = 5;
constexpr int kMaxParams = 34;
constexpr int kParBands = 20;
constexpr int kGroups = 22;
constexpr int kHybridGroups = 10;
constexpr int kHybridSubbands = 12;
constexpr int kHybridHistory = 12; ///< past values per hybrid QMF band; with the new one a 13-tap window
constexpr int kHybridQmfBands = 3;
constexpr int kAllpassBands = 23;                                ///< QMF bands 3..22 go through the all-pass links
constexpr int kAllpassUnits = kHybridGroups + kAllpassBands - 3; ///< hybrid groups, then QMF bands 3..22
constexpr int kDelay14Start = 23;
constexpr int kDelay1Start = 35;
constexpr int kDelay14Bands = kDelay1Start - kDelay14Start;
constexpr int kDelay1Bands = 64 - kDelay1Start;
constexpr int kLongDelay = 14;
constexpr int kLinkValues = 12; ///< 3 + 4 + 5 delayed values of the three links
constexpr int kLinkDelays[3] = {3, 4, 5};
constexpr int kLinkOffsets[3] = {0, 3, 7};
constexpr int kNumParams[3] = {10, 20, 34};
constexpr int kFixedEnvelopes[4] = {0, 1, 2, 4};
constexpr std::int32_t kPsOne = 0x40000000; ///< 1.0 in Q30

/// Hybrid subband of each hybrid group and the parameter band of each group.
constexpr int kGroupSubband[kHybridGroups] = {6, 7, 0, 1, 2, 3, 9, 8, 10, 11};
constexpr int kGroupParBand[kGroups] = {1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
/// QMF band ranges of groups 10..21.
constexpr int kGroupStart[kGroups - kHybridGroups + 1] = {3, 4, 5, 6, 7, 8, 9, 11, 14, 18, 23, 35, 64};

/// Per-frame parameters: the interpolated mixing coefficients and the decoded indices in 20 bands.
struct PsParams {
    std::int32_t h[4][kGroups]{};    ///< h11, h12, h21, h22 of the current slot, Q30
    std::int32_t step[4][kGroups]{}; ///< their increments per slot
    std::int8_t iid[kMaxPsEnvelopes][kMaxParams]{};
    std::int8_t icc[kMaxPsEnvelopes][kMaxParams]{};
};

struct PsDecoder {
    std::uint8_t numSlots = 32;
    std::uint8_t numQmfBands = 64;
    std::uint8_t restartState = 255; ///< 1: prime the hybrid filter at the next slot
    // Bit-stream parameters.
    std::uint8_t newData = 0;
    std::uint8_t active = 0;
    std::uint8_t headerSeen = 0;
    std::int8_t prevIid[kMaxParams]{};
    std::int8_t prevIcc[kMaxParams]{};
    std::uint8_t enableIid = 0, enableIcc = 0, enableExt = 0;
    std::uint8_t iidMode = 0, iccMode = 0;
    std::uint8_t numParBands = kParBands, numGroups = kGroups, numHybridGroups = kHybridGroups;
    std::uint8_t iidBandMode = 0, iccBandMode = 0, iidFine = 0;
    std::uint8_t frameClass = 0;
    std::uint8_t numEnv = 0;
    std::uint8_t borders[kMaxPsEnvelopes + 1]{};
    std::uint8_t iidDt[kMaxPsEnvelopes]{}, iccDt[kMaxPsEnvelopes]{};
    std::int8_t iid[kMaxPsEnvelopes][kMaxParams]{};
    std::int8_t icc[kMaxPsEnvelopes][kMaxParams]{};
    // Processing state, all at the block exponent stateExp.
    std::uint8_t fractToggle = 0;
    std::uint8_t longDelayLength = kLongDelay;
    std::uint8_t prevUsb = 0;
    std::uint8_t linkIndex[3]{};
    std::uint8_t delayIndex[kDelay14Bands + kDelay1Bands]{};
    std::int8_t stateExp = -31;
    std::int32_t delay14Re[kLongDelay][kDelay14Bands]{}, delay14Im[kLongDelay][kDelay14Bands]{};
    std::int32_t delay1Re[kDelay1Bands]{}, delay1Im[kDelay1Bands]{};
    std::int32_t linkRe[kAllpassUnits][kLinkValues]{}, linkIm[kAllpassUnits][kLinkValues]{};
    std::int32_t fractRe[2][kAllpassUnits]{}, fractIm[2][kAllpassUnits]{};
    std::int32_t hybridRe[kHybridQmfBands][kHybridHistory]{}, hybridIm[kHybridQmfBands][kHybridHistory]{};
    std::int32_t smoothPower[kParBands]{}, smoothPeakDiff[kParBands]{}, peakDecay[kParBands]{};
    std::int32_t h[4][kGroups]{}; ///< h11, h12, h21, h22 reached at the end of the current envelope, Q30
    PsParams* params = nullptr;   ///< the frame's parameter block (by default paramStorage)
    std::int32_t lookaheadShift = 0;
    std::int32_t commonExp = 0;
    // Constants set up once: phase factors (Q31 cosine, sine) and link coefficients (Q15) per unit.
    std::int32_t fractPhase[kAllpassUnits][2]{};
    std::int32_t linkPhase[kAllpassUnits][3][2]{};
    std::int16_t linkCoeff[kAllpassUnits][3]{};
    std::int16_t hybridRotation[8][2]{}; ///< exp(j pi r / 8), Q15, of the 8-band filter's tap pairs
    PsParams paramStorage;
};

// Life cycle.
/// Creates the record if absent and resets it for a core frame of 960 or 1024 samples; -1 without memory
/// or for another length (the record is then freed).
int PsDecoder_Init(PsDecoder** slot, int coreFrameLength);
void PsDecoder_Free(PsDecoder** slot);
/// Mixing coefficients to identity (h11 = h12 = 1, h21 = h22 = 0).
void PsDecoder_ResetMixing(PsDecoder* ps);
/// Clears the transient detector, the all-pass links, the fractional and the plain delays.
void PsDecoder_ResetDecorrelator(PsDecoder* ps);

// Bit stream and parameters.
/// ps_data; the number of bits consumed, 0 without a decoder.
int Ps_Parse(PsDecoder* ps, KsvBitReader* reader, int bitsAvailable);
/// Turns the parsed indices into absolute ones per envelope (20 bands in the parameter block) with the
/// envelope borders.
void Ps_DecodeParameters(PsDecoder* ps);
void Ps_DeltaDecode(std::int8_t* indices, int enabled, const std::int8_t* reference, int timeDelta, int count,
                    int stride, int minimum, int maximum);
void Ps_Map34To20(std::int8_t* vector, int count);
int PsHuffman_Decode(const std::int8_t (*tree)[2], KsvBitReader* reader, int* bitCount);

bool PsDecoder_HasNewData(const PsDecoder* ps);
bool PsDecoder_WasActive(const PsDecoder* ps);
/// After a frame error: the held parameters apply again and the header is forgotten.
void PsDecoder_ClearAfterError(PsDecoder* ps);
/// A frame without parametric stereo: the next one with it starts afresh.
void PsDecoder_MarkRestart(PsDecoder* ps);

// Frame processing, called by the SBR channel's frame in this order. qmfRe and qmfIm are the mono
// channel's row pointers (rows 0..slots+5, 64 bands each); kx is the synthesis' first SBR band.
/// Brings the rows and the state to the frame's common exponent; returns it (the synthesis banks then
/// shift by l - 7, and the per-slot output exponent starts at 3).
int PsDecoder_PrepareFrame(PsDecoder* ps, std::int32_t* const* qmfRe, std::int32_t* const* qmfIm,
                           const SbrQmfScale* scale, int kx);
/// At the first slot of envelope e: the new targets and the per-slot increments.
void PsDecoder_UpdateMixing(PsDecoder* ps, int envelope, int usb);
/// One slot: rowsRe/rowsIm point at rows j..j+6; the left result replaces row j, the right one goes to
/// right (64 real then 64 imaginary values).
void PsDecoder_ProcessSlot(PsDecoder* ps, std::int32_t* const* rowsRe, std::int32_t* const* rowsIm,
                           std::int32_t* right);
/// Returns the low band of the look-ahead rows slots..slots+5 to the low-band exponent.
void PsDecoder_RestoreLookahead(PsDecoder* ps, std::int32_t* const* qmfRe, std::int32_t* const* qmfIm, int kx);

// Block exponent of the state.
/// Smallest (redundant sign bits - 1) over every buffer of the state, 0..31.
int PsDecoder_Headroom(const PsDecoder* ps);
/// Shifts the state by n (left for positive), the energies by 2n; counts limited to -31..31.
void PsDecoder_Rescale(PsDecoder* ps, int n);

// Tools of one slot.
void PsHybrid_Init(PsDecoder* ps);
/// The 12 hybrid subbands of the slot from the newest values of QMF bands 0..2.
void PsHybrid_Analysis(PsDecoder* ps, const std::int32_t* newRe, const std::int32_t* newIm, std::int32_t* subRe,
                       std::int32_t* subIm);
/// QMF bands 0..2 as the sums of their hybrid subbands.
void PsHybrid_Synthesis(const std::int32_t* subRe, const std::int32_t* subIm, std::int32_t* re, std::int32_t* im);
/// Fills the histories from the six look-back rows.
void PsHybrid_Prime(PsDecoder* ps, std::int32_t* const* rowsRe, std::int32_t* const* rowsIm);
/// Two-band filter of a 13-value window (n = 0 newest): the low and the high output.
void PsHybrid_Filter2(const std::int32_t* window, std::int32_t* low, std::int32_t* high);
/// Eight-band complex filter of a 13-value complex window.
void PsHybrid_Filter8(const PsDecoder* ps, const std::int32_t* windowRe, const std::int32_t* windowIm,
                      std::int32_t* outRe, std::int32_t* outIm);
/// Decorrelated signal d of the hybrid subbands and of QMF bands 3..63; s and d come out shifted right by 2.
void PsDecoder_Decorrelate(PsDecoder* ps, std::int32_t* subRe, std::int32_t* subIm, std::int32_t* qmfRe,
                           std::int32_t* qmfIm, std::int32_t* dSubRe, std::int32_t* dSubIm, std::int32_t* dRe,
                           std::int32_t* dIm);
/// left = h11 s + h21 d, right = h12 s + h22 d per group, the coefficients stepped first.
void PsDecoder_Mix(PsDecoder* ps, std::int32_t* subRe, std::int32_t* subIm, const std::int32_t* dSubRe,
                   const std::int32_t* dSubIm, std::int32_t* qmfRe, std::int32_t* qmfIm, const std::int32_t* dRe,
                   const std::int32_t* dIm, std::int32_t* rightSubRe, std::int32_t* rightSubIm, std::int32_t* rightRe,
                   std::int32_t* rightIm);

/// QMF bands in use: up to the SBR range's top (all 64 before the first envelope).
inline int PsDecoder_ActiveBands(const PsDecoder* ps)
{
    return ps->prevUsb != 0 ? ps->prevUsb : 64;
}
/// The same parameters decoding for a frame of the given slot count.
void Ps_DecodeParameters(PsDecoder* ps, int slots);

} // namespace codec::sbr
