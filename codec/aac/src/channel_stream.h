#pragma once

#include <climits>
#include <cstdint>

#include "aac_band_tables.h"
#include "ksv/bit_buffer.h"

struct MpegTransport;

namespace codec::aac {

constexpr int kFrameLength = 960;
constexpr int kShortLength = 120;
constexpr int kMaxBandSlots = 128; ///< 8 groups (or windows) x 16 bands; long blocks use 0..63
constexpr int kMaxTnsOrder = 12;
/// Band exponent of a band without values: never raises a common exponent.
constexpr std::int16_t kSilentBand = -10000;

enum WindowSequence : std::uint8_t {
    kOnlyLong = 0,
    kLongStart = 1,
    kEightShort = 2,
    kLongStop = 3,
};

enum Codebook : std::uint8_t {
    kZeroCodebook = 0,
    kEscapeCodebook = 11,
    kReservedCodebook = 12,
    kNoiseCodebook = 13,
    kIntensityOutOfPhase = 14,
    kIntensityInPhase = 15,
};

/// Syntax flags of a configuration.
enum SyntaxFlags : std::uint32_t {
    kSectionDataResilience = 1,
    kSpectralDataResilience = 4,
    kErrorResilient = 8,
};

struct IcsInfo {
    std::uint8_t groupLength[8]{};
    std::uint8_t numGroups = 0;
    std::uint8_t valid = 0;
    std::uint8_t windowShape = 0; ///< 0 sine, 1 Kaiser-Bessel-derived
    std::uint8_t windowSequence = kOnlyLong;
    std::uint8_t maxSfb = 0;
    std::uint8_t scaleFactorGrouping = 0;
    std::uint8_t numBands = 0;
    std::uint8_t samplingFrequencyIndex = 0;
};

struct TnsFilter {
    std::int8_t coefficients[kMaxTnsOrder]{};
    std::uint8_t startBand = 0;
    std::uint8_t stopBand = 0;
    std::int8_t direction = 1;   ///< +1 upwards, -1 downwards
    std::uint8_t resolution = 3; ///< 3 or 4 bits
    std::uint8_t order = 0;
};

struct TnsData {
    bool present = false;
    std::uint8_t numFilters[8]{};
    TnsFilter filters[8][3];
};

struct PulseData {
    bool present = false;
    std::uint8_t count = 0; ///< number of pulses - 1
    std::uint8_t startBand = 0;
    std::uint8_t offset[4]{};
    std::uint8_t amplitude[4]{};
};

/// Band offsets of the current sampling rate: long (960) and short (120) windows.
struct BandTables {
    const BandTable* longBands = nullptr;
    const BandTable* shortBands = nullptr;
};

/// Points the tables at the ISO/IEC 14496-3 band offsets of 960-line frames (long) and 120-line windows
/// (short) for a sampling-frequency index; other frame lengths or indices set nothing.
void AacDecoder_SetTables960(BandTables* bands, int samplingFrequencyIndex, int frameLength);

/// One channel's individual channel stream: side information and spectrum. A spectral line m of
/// window w stands for m x 2^(windowExponent[w] - 30) in the units of ISO/IEC 14496-3.
struct ChannelStream {
    std::int32_t* spectrum =
        nullptr; ///< 1024 coefficients; short windows are 8 blocks of 120 (128 in 1024-line frames)
    IcsInfo ics;
    std::uint8_t commonWindow = 0;
    std::uint8_t elementTag = 0;
    std::uint8_t globalGain = 0;
    std::uint8_t msMaskPresent = 0;
    std::uint8_t msMask[64]{};                  ///< per band, bit g for window group g
    std::uint8_t codebook[kMaxBandSlots]{};     ///< group x 16 + band
    std::int16_t scaleFactor[kMaxBandSlots]{};  ///< scale factor - 100, intensity position - 100 or noise energy
    std::int16_t bandExponent[kMaxBandSlots]{}; ///< window x 16 + band for short blocks
    std::int16_t windowExponent[8]{};
    std::uint8_t noiseBand[kMaxBandSlots]{};
    std::uint8_t noiseCorrelated[kMaxBandSlots]{};
    bool noisePresent = false;
    TnsData tns;
    PulseData pulse;
    // Huffman codeword reordering.
    std::uint8_t sectionCodebook[512]{};
    std::uint16_t sectionLines[512]{};
    int numSections = 0;
    int reorderedLength = 0;
    int longestCodeword = 0;
    const BandTables* bands = nullptr;
    struct HcrState* hcr = nullptr; ///< the decoder's codeword reordering state
};

void AacDecoder_ResetIcsInfo(IcsInfo* ics, int samplingFrequencyIndex);
int AacDecoder_ReadIcsInfo(KsvBitReader* reader, IcsInfo* ics, const BandTables* bands, std::uint32_t syntaxFlags);
int AacDecoder_ReadChannelStream(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags, int epConfig);
int AacDecoder_ReadMsMask(KsvBitReader* reader, ChannelStream* channel);
int AacDecoder_ReadSingleElement(KsvBitReader* reader, ChannelStream* channel, std::uint32_t syntaxFlags, int epConfig,
                                 MpegTransport* transport);
int AacDecoder_ReadPairElement(KsvBitReader* reader, ChannelStream* first, ChannelStream* second,
                               std::uint32_t syntaxFlags, int epConfig, MpegTransport* transport);
/// An error-resilient channel element of count (1 or 2) channels: the side information of all channels
/// first, then their spectra.
int AacDecoder_ReadErElement(KsvBitReader* reader, ChannelStream* channels, std::uint32_t syntaxFlags, int epConfig,
                             MpegTransport* transport, int count);
/// Brings every window to one common exponent.
void AacDecoder_RescaleSpectrum(ChannelStream* channel);
/// The common exponent of a long block: every band shifted to the loudest band's exponent (+3 with TNS).
void AacDecoder_RescaleSpectrumLong(ChannelStream* channel);
/// The same per window group of a short block; each window gets the group's common exponent.
void AacDecoder_RescaleSpectrumShort(ChannelStream* channel);
/// Number of lines in band b of the channel's block type.
const BandTable& AacDecoder_BandTable(const ChannelStream* channel);
/// Lines from one short window to the next: 120 in frames of 960 lines, 128 in frames of 1024.
inline int AacDecoder_ShortStride(const ChannelStream* channel)
{
    return channel->bands->shortBands->offsets[channel->bands->shortBands->count];
}

/// Shifts left by shift (right when negative), limited to 31 either way, saturating.
inline std::int32_t AacDecoder_ShiftSat(std::int32_t value, int shift)
{
    if (shift >= 0) {
        const std::int64_t v = static_cast<std::int64_t>(value) << (shift < 31 ? shift : 31);
        return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
    }
    return value >> (-shift < 31 ? -shift : 31);
}
void AacDecoder_ScaleValues(std::int32_t* values, int count, int shift);

} // namespace codec::aac
