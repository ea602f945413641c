#include "hcr.h"

#include <algorithm>
#include <cstring>

#include "huffman.h"

// ISO/IEC 14496-3, 4.6.18.6: Huffman codeword reordering of error-resilient spectral data.

namespace codec::aac {
namespace {

constexpr int kMaxCodebooks = 32;

// Per codebook 0..11 (16..31 decode as 11): lines per codeword, unsigned, priority, longest codeword,
// largest magnitude.
constexpr std::uint8_t kLinesPerCodeword[12] = {2, 4, 4, 4, 4, 2, 2, 2, 2, 2, 2, 2};
constexpr bool kUnsigned[12] = {false, false, false, true, true, false, false, true, true, true, true, true};
constexpr std::uint8_t kLongest[12] = {0, 11, 9, 20, 16, 13, 11, 14, 12, 17, 14, 49};
constexpr std::uint8_t kLongestVirtual[16] = {14, 17, 21, 21, 25, 25, 29, 29, 29, 29, 33, 33, 33, 37, 37, 41};
constexpr std::int16_t kLargest[12] = {0, 1, 1, 2, 2, 4, 4, 7, 7, 12, 12, 8191};
constexpr std::int16_t kLargestVirtual[16] = {15,  31,  47,  63,  95,  127, 159,  191,
                                              223, 255, 319, 383, 511, 767, 1023, 2047};

struct CodebookInfo {
    int decodeAs;
    int lines;
    bool isUnsigned;
    int priority;
    int longest;
    int largest;
};

CodebookInfo info(int codebook)
{
    if (codebook >= 16)
        return {11, 2, true, 6 + (31 - codebook), kLongestVirtual[codebook - 16], kLargestVirtual[codebook - 16]};
    const int priority = codebook == 11 ? 22 : (codebook + 1) / 2;
    return {codebook,           kLinesPerCodeword[codebook], kUnsigned[codebook], codebook == 0 ? 0 : priority,
            kLongest[codebook], kLargest[codebook]};
}

/// The bits of the reordered data.
struct Bits {
    const std::uint8_t* data;
    std::int64_t start;
    std::int64_t end; ///< bits that may be read, from the buffer's start

    int at(std::int64_t position) const
    {
        const std::int64_t p = start + position;
        if (p < 0 || p >= end)
            return 0;
        return (data[p >> 3] >> (7 - (p & 7))) & 1;
    }
};

using Segment = HcrSegment;
using Codeword = HcrCodeword;

/// One of three flags by the kind of codebook: escape, unsigned or signed.
std::uint32_t byKind(const CodebookInfo& cb, std::uint32_t escape, std::uint32_t isUnsigned, std::uint32_t isSigned)
{
    if (cb.decodeAs == 11)
        return escape;
    return cb.isUnsigned ? isUnsigned : isSigned;
}

/// The flag of the state in which an unfinished codeword stopped.
std::uint32_t overreadFlag(const Codeword& c)
{
    const CodebookInfo cb = info(c.codebook);
    switch (c.stage) {
    case 0:
        return byKind(cb, kHcrOverreadEscapeBody, kHcrOverreadUnsignedBody, kHcrOverreadSignedBody);
    case 1:
        return cb.decodeAs == 11 ? kHcrOverreadEscapeSigns : kHcrOverreadSigns;
    case 2:
        return kHcrOverreadEscapePrefix;
    case 3:
        return kHcrOverreadEscapeWord;
    default:
        return 0;
    }
}

void startEscape(Codeword& c)
{
    while (c.escape < 2 && c.values[c.escape] != 16 && c.values[c.escape] != -16)
        ++c.escape;
    if (c.escape < 2) {
        c.stage = 2;
        c.prefix = 0;
    } else {
        c.stage = 4;
    }
}

void afterValues(Codeword& c, const CodebookInfo& cb)
{
    if (cb.isUnsigned) {
        c.sign = 0;
        while (c.sign < c.count && c.values[c.sign] == 0)
            ++c.sign;
        if (c.sign < c.count) {
            c.stage = 1;
            return;
        }
    }
    if (cb.decodeAs == 11) {
        c.escape = 0;
        startEscape(c);
    } else {
        c.stage = 4;
    }
}

/// Feeds one bit; true when the codeword is complete.
bool feed(Codeword& c, int bit)
{
    const CodebookInfo cb = info(c.codebook);
    switch (c.stage) {
    case 0: {
        const std::int16_t next = AacDecoder_SpectralBitTree(cb.decodeAs).next[2 * c.node + bit];
        if (next > 0) {
            c.node = next;
            return false;
        }
        int packed = -next - 1;
        const int bitsPerValue = cb.decodeAs <= 4 ? 2 : cb.decodeAs == 11 ? 5 : 4;
        const int offset = (cb.decodeAs <= 2) ? 1 : (cb.decodeAs == 5 || cb.decodeAs == 6) ? 4 : 0;
        c.count = cb.lines;
        for (int i = 0; i < c.count; ++i) {
            c.values[i] = (packed & ((1 << bitsPerValue) - 1)) - offset;
            packed >>= bitsPerValue;
        }
        afterValues(c, cb);
        break;
    }
    case 1:
        if (bit != 0)
            c.values[c.sign] = -c.values[c.sign];
        ++c.sign;
        while (c.sign < c.count && c.values[c.sign] == 0)
            ++c.sign;
        if (c.sign >= c.count) {
            if (cb.decodeAs == 11) {
                c.escape = 0;
                startEscape(c);
            } else {
                c.stage = 4;
            }
        }
        break;
    case 2:
        if (bit != 0 && c.prefix < 45) {
            ++c.prefix;
        } else {
            c.stage = 3;
            c.word = 0;
            c.wordBits = 0;
        }
        break;
    case 3: {
        const int length = c.prefix + 4;
        if (c.wordBits < 13)
            c.word = (c.word << 1) | bit;
        ++c.wordBits;
        if (c.wordBits >= length) {
            const int magnitude = length > 13 ? kHcrErrorValue : (1 << length) + c.word;
            c.values[c.escape] = c.values[c.escape] < 0 ? -magnitude : magnitude;
            ++c.escape;
            startEscape(c);
        }
        break;
    }
    default:
        break;
    }
    return c.done();
}

/// Reads from one segment into the codeword until either is exhausted; forwards from the left or
/// backwards from the right.
bool readSegment(Codeword& c, Segment& s, const Bits& bits, bool backwards)
{
    while (!s.empty() && !c.done()) {
        const int bit = backwards ? bits.at(s.right--) : bits.at(s.left++);
        feed(c, bit);
    }
    return c.done();
}

struct SortedSection {
    int codebook;
    int codewords;
    int firstValue;
};

} // namespace

void AacDecoder_HcrSetElementType(HcrState* state, int elementId)
{
    if (elementId == 0 || elementId == 1)
        state->elementType = elementId;
}

void AacDecoder_HcrReadLengths(KsvBitReader* reader, ChannelStream* channel)
{
    const bool pair = channel->hcr != nullptr && channel->hcr->elementType == 1;
    const int length = static_cast<int>(KsvTools_BitReaderReadBits(reader, 14));
    const int longest = static_cast<int>(KsvTools_BitReaderReadBits(reader, 6));
    channel->reorderedLength = std::min(length, pair ? 12288 : 6144);
    channel->longestCodeword = std::min(longest, 49);
}

std::uint32_t AacDecoder_HcrInit(HcrState* state, const ChannelStream* channel)
{
    state->errors = 0;
    state->numSections = 0;
    const bool shortBlocks = channel->ics.windowSequence == kEightShort;
    const auto map = [](int codebook) {
        return codebook >= kNoiseCodebook && codebook <= kIntensityInPhase ? 0 : codebook;
    };
    if (!shortBlocks) {
        if (channel->numSections < 1 || channel->numSections > 64)
            state->errors |= kHcrLongSectionCount;
        for (int i = 0; i < channel->numSections && i < 64; ++i) {
            const int codebook = channel->sectionCodebook[i];
            const int lines = channel->sectionLines[i];
            if (codebook == kReservedCodebook || codebook >= kMaxCodebooks)
                state->errors |= kHcrLongCodebook;
            if (lines < 1 || lines > 1024)
                state->errors |= kHcrLongSectionLength;
            state->sectionCodebook[i] = static_cast<std::uint8_t>(map(codebook));
            state->sectionLines[i] = static_cast<std::uint16_t>(lines);
        }
        state->numSections = std::min(channel->numSections, 64);
    } else {
        // Sections over the interleaved order: per band, per 4-line unit, per window group, per window.
        const BandTable& table = *channel->bands->shortBands;
        int previous = -1;
        for (int b = 0; b < channel->ics.maxSfb; ++b) {
            const int units = (table.offsets[b + 1] - table.offsets[b]) / 4;
            for (int u = 0; u < units; ++u) {
                for (int g = 0; g < channel->ics.numGroups; ++g) {
                    const int codebook = channel->codebook[g * 16 + b];
                    if (codebook == kReservedCodebook || codebook >= kMaxCodebooks)
                        state->errors |= kHcrShortCodebook;
                    const int mapped = map(codebook);
                    for (int w = 0; w < channel->ics.groupLength[g]; ++w) {
                        if (mapped == previous && state->numSections > 0 &&
                            state->sectionLines[state->numSections - 1] + 4 <= 1024) {
                            state->sectionLines[state->numSections - 1] += 4;
                        } else if (state->numSections < 512) {
                            state->sectionCodebook[state->numSections] = static_cast<std::uint8_t>(mapped);
                            state->sectionLines[state->numSections] = 4;
                            ++state->numSections;
                            previous = mapped;
                        } else {
                            state->errors |= kHcrShortSectionCount;
                        }
                    }
                }
            }
        }
    }
    if (channel->reorderedLength < channel->longestCodeword)
        state->errors |= kHcrLengthTooShort;
    return state->errors;
}

std::uint32_t AacDecoder_HcrDecode(HcrState* state, ChannelStream* channel, KsvBitReader* reader)
{
    KsvTools_BitReaderSync(reader);
    const KsvBitBuffer& buffer = reader->buffer;
    const Bits bits{buffer.data, buffer.bitPosition,
                    std::min<std::int64_t>(8 * static_cast<std::int64_t>(buffer.length),
                                           static_cast<std::int64_t>(buffer.bitPosition) + channel->reorderedLength)};
    const int reordered = channel->reorderedLength;
    std::memset(state->values, 0, sizeof(state->values));
    // Sections by descending priority, stable; each knows its first value in the output.
    SortedSection sorted[512];
    int count = 0, line = 0;
    for (int i = 0; i < state->numSections; ++i) {
        const CodebookInfo cb = info(state->sectionCodebook[i]);
        const int codewords = state->sectionCodebook[i] == 0 ? 0 : state->sectionLines[i] / cb.lines;
        sorted[count++] = {state->sectionCodebook[i], codewords, line};
        line += state->sectionLines[i];
    }
    std::stable_sort(sorted, sorted + count, [](const SortedSection& a, const SortedSection& b) {
        return info(a.codebook).priority > info(b.codebook).priority;
    });
    // Segments for the first codewords in that order, one after the other, until one does not fit: the
    // codewords that got one are the priority codewords, and the last segment takes what remains.
    Segment* segments = state->segments;
    Codeword* codewords = state->codewords;
    int numSegments = 0, position = 0, numCodewords = 0;
    bool assigning = true;
    for (int s = 0; s < count; ++s) {
        const CodebookInfo cb = info(sorted[s].codebook);
        for (int k = 0; k < sorted[s].codewords && numCodewords < 1024; ++k) {
            Codeword c;
            c.codebook = static_cast<std::uint8_t>(sorted[s].codebook);
            c.position = sorted[s].firstValue + k * cb.lines;
            codewords[numCodewords++] = c;
            const int width = std::min(cb.longest, channel->longestCodeword);
            if (assigning && position + width > reordered)
                assigning = false;
            if (assigning && numSegments == kHcrMaxSegments) {
                state->errors |= kHcrTooManySegments;
                assigning = false;
            }
            if (assigning) {
                segments[numSegments++] = {position, position + width - 1};
                position += width;
            }
        }
    }
    if (numSegments > 0 && position < reordered)
        segments[numSegments - 1].right = reordered - 1;
    // Priority codewords, each forwards from the left of its own segment.
    for (int c = 0; c < std::min(numSegments, numCodewords); ++c) {
        const CodebookInfo cb = info(codewords[c].codebook);
        const int start = segments[c].left;
        if (!readSegment(codewords[c], segments[c], bits, false)) {
            state->errors |=
                byKind(cb, kHcrPriorityOverreadEscape, kHcrPriorityOverreadUnsigned, kHcrPriorityOverreadSigned);
            break;
        }
        if (segments[c].left - start > std::min(cb.longest, channel->longestCodeword))
            state->errors |=
                byKind(cb, kHcrPriorityTooLongEscape, kHcrPriorityTooLongUnsigned, kHcrPriorityTooLongSigned);
    }
    if ((state->errors & kHcrStopping) == 0 && numSegments > 0) {
        // Sets of as many codewords as segments, alternately backwards and forwards.
        int set = 0;
        for (int first = numSegments; first < numCodewords; first += numSegments, ++set) {
            const bool backwards = set % 2 == 0;
            const int size = std::min(numSegments, numCodewords - first);
            for (int t = 0; t < numSegments; ++t) {
                for (int c = 0; c < size; ++c) {
                    Codeword& w = codewords[first + c];
                    if (!w.done())
                        readSegment(w, segments[(c + t) % numSegments], bits, backwards);
                }
            }
            for (int c = 0; c < size; ++c)
                state->errors |= overreadFlag(codewords[first + c]);
        }
    }
    for (int s = 0; s < numSegments; ++s) {
        if (!segments[s].empty())
            state->errors |= kHcrBitsLeft;
    }
    // Values to their places; out-of-range values are marked.
    for (int c = 0; c < numCodewords; ++c) {
        const Codeword& w = codewords[c];
        const CodebookInfo cb = info(w.codebook);
        for (int i = 0; i < cb.lines && w.position + i < 1024; ++i) {
            std::int32_t v = w.values[i];
            const int magnitude = v < 0 ? -v : v;
            if (magnitude > cb.largest && magnitude != kHcrErrorValue) {
                v = kHcrErrorValue;
                state->errors |= kHcrValueTooLarge;
            }
            state->values[w.position + i] = v;
        }
    }
    if (channel->ics.windowSequence == kEightShort) {
        // Unit u of window w holds the reordered values 32u + 4w .. 32u + 4w + 3.
        for (int w = 0; w < 8; ++w) {
            for (int u = 0; u < kShortLength / 4; ++u) {
                for (int j = 0; j < 4; ++j)
                    channel->spectrum[kShortLength * w + 4 * u + j] = state->values[32 * u + 4 * w + j];
            }
        }
    } else {
        std::memcpy(channel->spectrum, state->values, sizeof(std::int32_t) * kFrameLength);
    }
    return state->errors;
}

void AacDecoder_HcrClean(ChannelStream* channel)
{
    for (int i = 0; i < 1024; ++i) {
        if (channel->spectrum[i] == kHcrErrorValue || channel->spectrum[i] == -kHcrErrorValue)
            channel->spectrum[i] = 0;
    }
}

} // namespace codec::aac
