#pragma once

#include <cstdint>

#include "channel_stream.h"

namespace codec::aac {

/// Error flags of the codeword reordering (ISO/IEC 14496-3, 4.6.18.6 Huffman codeword reordering).
enum HcrError : std::uint32_t {
    kHcrBitsLeft = 0x1,
    kHcrValueTooLarge = 0x2,
    kHcrLongCodebook = 0x4,
    kHcrLongSectionLength = 0x8,
    kHcrShortCodebook = 0x10,
    kHcrShortSectionLength = 0x20,
    kHcrLongSectionCount = 0x40,
    kHcrShortSectionCount = 0x80,
    kHcrLengthTooShort = 0x100,
    // A non-priority codeword ran out of segment bits in this state of its decoding.
    kHcrOverreadEscapeWord = 0x200,
    kHcrOverreadEscapePrefix = 0x400,
    kHcrOverreadEscapeSigns = 0x800,
    kHcrOverreadEscapeBody = 0x1000,
    kHcrOverreadSigns = 0x2000,
    kHcrOverreadUnsignedBody = 0x4000,
    kHcrOverreadSignedBody = 0x8000,
    // A priority codeword longer than the width of its segment (escape, unsigned, signed codebook).
    kHcrPriorityTooLongEscape = 0x20000,
    kHcrPriorityTooLongUnsigned = 0x40000,
    kHcrPriorityTooLongSigned = 0x80000,
    kHcrTooManySegments = 0x10000000,
    // A priority codeword that read past the end of its segment (escape, unsigned, signed codebook).
    kHcrPriorityOverreadEscape = 0x20000000,
    kHcrPriorityOverreadUnsigned = 0x40000000,
    kHcrPriorityOverreadSigned = 0x80000000,
    /// Flags that leave the non-priority codewords undecoded.
    kHcrStopping = 0x100E01FC,
};

/// At most this many segments (one per priority codeword).
constexpr int kHcrMaxSegments = 270;

/// Marks a value that failed its codebook's range.
constexpr std::int32_t kHcrErrorValue = 8192;

struct HcrSegment {
    int left;
    int right; ///< inclusive
    bool empty() const { return left > right; }
};

/// A codeword decoded one bit at a time, so that it can move between segments.
struct HcrCodeword {
    std::uint8_t codebook = 0;
    std::uint8_t stage = 0; ///< 0 body, 1 signs, 2 escape prefix, 3 escape word, 4 done
    std::int16_t node = 0;
    int position = 0; ///< first value in the reordered output
    std::int32_t values[4]{};
    int count = 0;
    int sign = 0;
    int escape = 0; ///< value being escaped (0 or 1)
    int prefix = 0;
    int word = 0;
    int wordBits = 0;

    bool done() const { return stage == 4; }
};

struct HcrState {
    int elementType = 0; ///< 0 single channel, 1 channel pair
    HcrSegment segments[kHcrMaxSegments];
    HcrCodeword codewords[1024];
    std::uint32_t errors = 0;
    int numSections = 0;
    std::uint8_t sectionCodebook[512]{};
    std::uint16_t sectionLines[512]{};
    std::int32_t values[1024]{}; ///< in the reordered order
};

void AacDecoder_HcrSetElementType(HcrState* state, int elementId);
/// Reads the 14-bit reordered length (at most 6144 bits, 12288 in a channel pair) and the 6-bit longest
/// codeword length (at most 49) of an error-resilient channel stream.
void AacDecoder_HcrReadLengths(KsvBitReader* reader, ChannelStream* channel);
/// Builds and checks the section list; nonzero flags refuse the channel.
std::uint32_t AacDecoder_HcrInit(HcrState* state, const ChannelStream* channel);
/// Decodes the reordered spectral data at the reader's position into the channel's quantised values
/// (per window for short blocks); the reader is left where it was. Returns the error flags.
std::uint32_t AacDecoder_HcrDecode(HcrState* state, ChannelStream* channel, KsvBitReader* reader);
/// Replaces every error marker in the spectrum by 0.
void AacDecoder_HcrClean(ChannelStream* channel);

} // namespace codec::aac
