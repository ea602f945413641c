#pragma once

// The polyphase QMF banks of the SBR tool of ISO/IEC 14496-3 (4.6.18.4) in fixed point: 32 or 64 bands,
// complex-valued or real-valued (low power). The caller owns the record, the filter states (zeroed before
// first use: 10 x bands 16-bit samples for an analysis, 9 x bands 32-bit partial sums for a synthesis)
// and a work buffer of 2 x bands 32-bit values per call; nothing is allocated here.
//
// Subband samples are 32-bit values whose block exponents the caller keeps in an SbrQmfScale record: a
// stored value is its reference value times 2^(exponent + 7), and the analysis delivers exponent -7.
// With the default output scales an analysis followed by a synthesis of the same band count gives the
// input back with unity gain, 577 samples later for 64 bands and 289 for 32; a 32-band analysis into the
// lower half of a 64-band synthesis doubles the sampling rate.

#include <cstdint>

inline constexpr int kKsvQmfMaxBands = 64;

/// Bits of KsvQmfBank::flags.
inline constexpr std::uint32_t kKsvQmfRealValued = 1u;
inline constexpr std::uint32_t kKsvQmfLowDelay = 2u;

/// Synthesis gain pattern meaning "no gain stage".
inline constexpr std::int32_t kKsvQmfNoGain = static_cast<std::int32_t>(0x80000000u);

/// Block exponents of a slot matrix: low band (below the crossover) and high band of the new rows and of
/// the overlap rows kept from the previous frame.
struct SbrQmfScale {
    std::int32_t lbScale = 0;
    std::int32_t ovLbScale = 0;
    std::int32_t hbScale = 0;
    std::int32_t ovHbScale = 0;
};

/// One analysis or one synthesis bank.
struct KsvQmfBank {
    const std::int16_t (*prototype)[5] = nullptr; ///< window rows
    void* states = nullptr;                       ///< analysis: int16 delay line; synthesis: int32 partial sums
    const std::int16_t* cosTwiddle = nullptr;
    const std::int16_t* sinTwiddle = nullptr;
    std::int32_t bands = 0;
    std::int32_t timeSlots = 0;
    std::int32_t lsb = 0; ///< first band of the high band
    std::int32_t usb = 0; ///< end of the used bands
    std::int32_t outScale = 0;
    std::int32_t outGain = kKsvQmfNoGain;
    std::uint32_t flags = 0;
    std::uint8_t protoStep = 0;
};

/// Sets up a bank. Result 0, or -1 when bands is neither 32 nor 64 or the low-delay window set is
/// asked for (which this library does not carry); the record is then unusable.
int KsvTools_QmfInit(KsvQmfBank* bank, void* states, int timeSlots, int lsb, int usb, int bands, std::uint32_t flags);
int KsvTools_QmfInitAnalysis(KsvQmfBank* bank, void* states, int timeSlots, int lsb, int usb, int bands,
                             std::uint32_t flags);
int KsvTools_QmfInitSynthesis(KsvQmfBank* bank, void* states, int timeSlots, int lsb, int usb, int bands,
                              std::uint32_t flags);

/// One slot: bands samples pcm[j x stride] into bands subband samples (im null in real-valued mode).
/// Bands from lsb up keep the unrotated kernel output.
void KsvTools_QmfAnalysisSlot(KsvQmfBank* bank, std::int32_t* re, std::int32_t* im, const std::int16_t* pcm, int stride,
                              std::int32_t* work);
/// timeSlots slots into the rows re[i] (and im[i]); the low-band exponent of scale becomes -7.
void KsvTools_QmfAnalysis(KsvQmfBank* bank, std::int32_t* const* re, std::int32_t* const* im, SbrQmfScale* scale,
                          const std::int16_t* pcm, int stride, std::int32_t* work);

/// One slot of bands subband samples into bands PCM samples pcm[j x stride], limited to +-32767. Bands
/// below lsb are shifted by lowShift, bands lsb..usb-1 by highShift (powers of two, negative to the
/// right), bands from usb up count as zero.
void KsvTools_QmfSynthesisSlot(KsvQmfBank* bank, const std::int32_t* re, const std::int32_t* im, int lowShift,
                               int highShift, std::int16_t* pcm, int stride, std::int32_t* work);
/// timeSlots slots of rows; slots below overlapSlots take the overlap low-band exponent.
void KsvTools_QmfSynthesis(KsvQmfBank* bank, const std::int32_t* const* re, const std::int32_t* const* im,
                           const SbrQmfScale* scale, int overlapSlots, std::int16_t* pcm, int stride,
                           std::int32_t* work);

/// The synthesis gain (Q31), or kKsvQmfNoGain.
void KsvTools_QmfSetSynthesisGain(KsvQmfBank* bank, std::int32_t gain);
/// Moves a synthesis bank to the output scale of a block exponent without a discontinuity; a null bank
/// is ignored.
void KsvTools_QmfChangeOutScale(KsvQmfBank* bank, int scale);
