#include "drc.h"

#include "codec/sbr/sbr_decoder.h"
#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include <algorithm>
#include <cstring>

namespace codec::aac {
namespace {

constexpr int kMaxPayloads = 2;
constexpr std::int32_t kFactorStep = 16909320;         ///< 1/127 in Q31
constexpr std::int32_t kOneTwentyFourthQ28 = 11184811; ///< 1/24 in Q28: a step of 0.25 dB is 2^(1/24)

inline std::int32_t hi(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 32);
}

struct DrcPayload {
    std::uint32_t excluded = 0;
    bool hasMask = false;
    std::uint8_t programReferenceLevel = 255;
    std::uint8_t pceTag = 255;
    DrcChannel values;
};

inline std::uint32_t bits(KsvBitReader* reader, int n)
{
    return KsvTools_BitReaderReadBits(reader, n);
}

/// Reads dynamic_range_info; returns its length in bits.
int readPayload(KsvBitReader* reader, DrcPayload* payload)
{
    int length = 4;
    if (bits(reader, 1) != 0) {
        payload->pceTag = static_cast<std::uint8_t>(bits(reader, 4));
        bits(reader, 4);
        length += 8;
    }
    if (bits(reader, 1) != 0) {
        payload->hasMask = true;
        int group = 0;
        std::uint32_t more;
        do {
            const std::uint32_t mask = bits(reader, 7);
            // Channels beyond 32 cannot exist here: their exclusion bits are dropped.
            if (7 * group < 32)
                payload->excluded |= static_cast<std::uint32_t>(static_cast<std::uint64_t>(mask) << (7 * group));
            more = bits(reader, 1);
            length += 8;
            ++group;
        } while (more != 0 && KsvTools_BitReaderGetValidBits(reader) > 0);
    }
    int bands = 1;
    if (bits(reader, 1) != 0) {
        bands = static_cast<int>(bits(reader, 4)) + 1;
        payload->values.interpolationScheme = static_cast<std::uint16_t>(bits(reader, 4));
        for (int b = 0; b < bands; ++b)
            payload->values.bandTop[b] = static_cast<std::uint16_t>(bits(reader, 8));
        length += 8 + 8 * bands;
    }
    payload->values.numBands = bands;
    if (bits(reader, 1) != 0) {
        payload->programReferenceLevel = static_cast<std::uint8_t>(bits(reader, 7));
        bits(reader, 1);
        length += 8;
    }
    for (int b = 0; b < bands; ++b)
        payload->values.gainCode[b] = static_cast<std::uint8_t>(bits(reader, 8));
    return length + 8 * bands;
}

} // namespace

int AacDecoder_DrcSetParam(DrcState* state, int type, int value)
{
    if (state == nullptr)
        return 0x2001;
    switch (type) {
    case kDrcCut:
    case kDrcBoost:
        if (value < 0 || value > 127)
            return 0x200A;
        (type == kDrcCut ? state->cut : state->boost) = value == 127 ? 0x7FFFFFFF : value * kFactorStep;
        break;
    case kDrcTargetLevel:
        if (value < -127 || value > 127)
            return 0x200A;
        state->normalisation = value >= 0 ? 1 : 0;
        if (value >= 0) {
            state->targetLevel = static_cast<std::uint8_t>(value);
            state->programReferenceLevel = 108;
        }
        break;
    case kDrcDeferral:
        if (value != 0 && value != 1)
            return 0x200A;
        state->deferred = static_cast<std::uint8_t>(value);
        break;
    case kDrcExpiry:
        state->expiry = value;
        break;
    default:
        return 0x200A;
    }
    state->active = (state->boost > 0 || state->cut > 0 || state->normalisation != 0) ? 1 : 0;
    return 0;
}

void AacDecoder_DrcResetChannel(DrcChannel* channel)
{
    *channel = DrcChannel{};
    channel->numBands = 1;
    channel->bandTop[0] = 255;
}

int AacDecoder_DrcLocate(DrcState* state, KsvBitReader* reader)
{
    const std::int32_t start = KsvTools_BitReaderGetValidBits(reader);
    DrcPayload payload;
    const int length = readPayload(reader, &payload);
    KsvTools_BitReaderPushBack(reader, static_cast<std::uint32_t>(start - KsvTools_BitReaderGetValidBits(reader)));
    if (state->located < kMaxPayloads)
        state->positions[state->located++] = start;
    return length;
}

int AacDecoder_DrcParseFrame(DrcState* state, KsvBitReader* reader, DrcChannel* const* channels, int pceTag,
                             const std::uint8_t* channelMap, int channelCount)
{
    if (state == nullptr)
        return -1;
    DrcPayload payloads[kMaxPayloads];
    int parsed = 0;
    const std::int32_t now = KsvTools_BitReaderGetValidBits(reader);
    for (int i = 0; i < state->located && parsed < kMaxPayloads; ++i) {
        KsvTools_BitReaderSeek(reader, KsvTools_BitReaderGetValidBits(reader) - state->positions[i]);
        payloads[parsed] = DrcPayload{};
        payloads[parsed].values.bandTop[0] = 255;
        if (readPayload(reader, &payloads[parsed]) > 0)
            ++parsed;
    }
    state->located = 0;
    KsvTools_BitReaderSeek(reader, KsvTools_BitReaderGetValidBits(reader) - now);
    const std::uint32_t all = channelCount >= 32 ? 0xFFFFFFFFu : (1u << channelCount) - 1;
    bool applies[kMaxPayloads]{};
    int applicable = 0;
    for (int i = 0; i < parsed; ++i) {
        const DrcPayload& p = payloads[i];
        const bool tagOk = p.pceTag == 255 || p.pceTag == pceTag;
        const bool coversSome = !p.hasMask || (p.excluded & all) != all;
        applies[i] = tagOk && coversSome;
        applicable += applies[i] ? 1 : 0;
    }
    if (applicable > 1) {
        std::uint32_t covered = 0;
        for (int i = 0; i < parsed; ++i) {
            if (!applies[i])
                continue;
            const std::uint32_t mask = payloads[i].hasMask ? ~payloads[i].excluded & all : all;
            if ((covered & mask) != 0)
                return -1;
            covered |= mask;
        }
    }
    for (int i = 0; i < parsed; ++i) {
        if (!applies[i])
            continue;
        const DrcPayload& p = payloads[i];
        if (p.programReferenceLevel != 255)
            state->programReferenceLevel = p.programReferenceLevel;
        for (int c = 0; c < channelCount; ++c) {
            const int mapped = channelMap[c] == 255 ? c : channelMap[c];
            if (p.hasMask && mapped < 32 && ((p.excluded >> mapped) & 1) != 0)
                continue;
            if (channels[c] != nullptr)
                *channels[c] = p.values;
        }
    }
    return 0;
}

void AacDecoder_DrcApply(DrcState* state, SbrDecoder* sbr, ChannelStream* channel, DrcChannel* drc, int channelIndex,
                         int frameLength, bool sbrPayloadKept)
{
    if (state->expiry > 0 && ++drc->framesSinceUpdate > state->expiry)
        AacDecoder_DrcResetChannel(drc);
    if (state->active == 0) {
        SbrDecoder_DrcDisable(sbr, channelIndex);
        return;
    }
    const int bands = std::clamp(drc->numBands, 1, 16);
    if (drc->bandTop[bands - 1] == 0)
        drc->bandTop[bands - 1] = static_cast<std::uint16_t>(frameLength / 4 - 1);
    // Level normalisation 0.5^((target - program) / 24) and band gains 2^(k x factor / 24), each as a Q31
    // mantissa m with the value (m / 2^31) x 2^exponent (the tool library's m x 2^-shift).
    std::int32_t normMantissa = 0x7FFFFFFF;
    int normExponent = 0;
    if (state->normalisation != 0) {
        int shift = 0;
        normMantissa = KsvTools_FixPowNorm(
            0x7FFFFFFF, 32, (state->targetLevel - state->programReferenceLevel) * kOneTwentyFourthQ28, 28, &shift);
        normExponent = 31 - shift;
    }
    std::int32_t mantissa[16];
    int exponent[16];
    int d = INT32_MIN;
    for (int b = 0; b < bands; ++b) {
        const int code = drc->gainCode[b];
        const int k = code & 0x7F;
        std::int32_t m = 0x7FFFFFFF;
        int e = 0;
        if (k != 0) {
            const std::int32_t factor = (code & 0x80) != 0 ? -state->cut : state->boost;
            int shift = 0;
            m = KsvTools_FixPow2Norm(k * (2 * hi(kOneTwentyFourthQ28, factor)), 28, &shift);
            e = 31 - shift;
        }
        mantissa[b] = 2 * hi(m, normMantissa);
        exponent[b] = e + normExponent;
        d = std::max(d, exponent[b]);
    }
    // One exponent d for all bands, lowered by the headroom of the loudest gain (by at most d).
    std::int32_t folded = 0;
    for (int b = 0; b < bands; ++b) {
        mantissa[b] = KsvFix_Shr(mantissa[b], std::min(d - exponent[b], 31));
        folded |= mantissa[b];
    }
    const int normalise = std::clamp(KsvFix_Norm(folded), 0, std::max(d, 0));
    for (int b = 0; b < bands; ++b)
        mantissa[b] = KsvFix_Shl(mantissa[b], normalise);
    d -= normalise;
    const bool shortBlocks = channel->ics.windowSequence == kEightShort;
    if (sbrPayloadKept && sbr != nullptr) {
        SbrDecoder_DrcFeed(sbr, channelIndex, bands, mantissa, d, shortBlocks ? 5 : drc->interpolationScheme,
                           channel->ics.windowSequence, drc->bandTop);
        return;
    }
    const int windows = shortBlocks ? 8 : 1;
    const int lines = shortBlocks ? kShortLength : frameLength;
    const int granule = shortBlocks ? 4 : 32;
    for (int w = 0; w < windows; ++w) {
        std::int32_t* spectrum = channel->spectrum + lines * w;
        int start = 0;
        for (int b = 0; b < bands; ++b) {
            int stop = std::min(4 * drc->bandTop[b] + 4, frameLength);
            if (shortBlocks)
                stop /= 8;
            stop = b == bands - 1 ? lines : stop / granule * granule;
            for (int i = start; i < stop; ++i)
                spectrum[i] = 2 * hi(spectrum[i], mantissa[b]);
            start = std::max(start, stop);
        }
        channel->windowExponent[w] = static_cast<std::int16_t>(channel->windowExponent[w] + d);
    }
}

} // namespace codec::aac
