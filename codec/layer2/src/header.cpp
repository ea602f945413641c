// Layer II frame headers and synchronisation (ISO/IEC 11172-3 and 13818-3, 2.4.1.3 and 2.4.2.3).

#include "layer2_core.h"

namespace {

// ISO/IEC 11172-3 and 13818-3, 2.4.2.3: sampling frequencies by ID (0 lower, 1 MPEG-1) and index.
constexpr std::int32_t kSampleRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
// ISO/IEC 11172-3 and 13818-3, 2.4.2.3: Layer II bit rates in kbit/s by ID and bit-rate index.
constexpr std::int32_t kBitRatesKbps[2][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
};

constexpr int kHeaderBits = 32;

std::int32_t field(std::uint32_t word, int high, int low)
{
    return static_cast<std::int32_t>((word >> low) & ((1u << (high - low + 1)) - 1));
}

void rewindToHeader(Layer2Input* input)
{
    KsvTools_BitReaderPushBack(&input->reader, kHeaderBits);
}

} // namespace

Layer2Header Layer2Header_Parse(std::uint32_t word, bool dabMode)
{
    Layer2Header h{};
    h.sync = field(word, 31, 21);
    h.bit20 = field(word, 20, 20);
    h.id = field(word, 19, 19);
    h.layer = 4 - field(word, 18, 17);
    h.protection = field(word, 16, 16) == 0 ? 1 : 0;
    h.bitRateIndex = field(word, 15, 12);
    h.frequencyIndex = field(word, 11, 10);
    h.padding = field(word, 9, 9);
    h.privateBit = field(word, 8, 8);
    h.mode = field(word, 7, 6);
    h.modeExtension = field(word, 5, 4);
    h.copyright = field(word, 3, 3);
    h.original = field(word, 2, 2);
    h.emphasis = field(word, 1, 0);
    const bool frequencyOk = dabMode ? h.frequencyIndex == 1 : h.frequencyIndex != 3;
    if (h.sync != 0x7FF || h.bit20 != 1 || h.layer != 2 || h.bitRateIndex == 0 || h.bitRateIndex == 15 || !frequencyOk)
        return Layer2Header{};
    h.valid = 1;
    h.versionIndex = h.id == 1 ? 0 : 1;
    h.channels = h.mode == 3 ? 1 : 2;
    h.sampleRate = kSampleRates[h.id][h.frequencyIndex];
    h.bitRate = kBitRatesKbps[h.id][h.bitRateIndex] * 1000;
    h.frameLengthBits = 8 * (h.bitRate / 8 * kLayer2FrameSamples / h.sampleRate + h.padding);
    h.frameDurationMs = static_cast<float>(kLayer2FrameSamples) * 1000.0f / static_cast<float>(h.sampleRate);
    return h;
}

void Layer2Input_Reset(Layer2Input* input)
{
    KsvTools_BitReaderInit(&input->reader, nullptr, 2048, 0, kKsvBitRead);
    input->status = kLayer2NotSynchronised;
    input->fixedHeader = 0;
    input->header = Layer2Header{};
    input->headerValidBits = 0;
}

namespace {

std::uint32_t search(Layer2Input* input, int dabMode)
{
    KsvBitReader* reader = &input->reader;
    while (KsvTools_BitReaderGetValidBits(reader) >= kHeaderBits) {
        const std::int32_t start = KsvTools_BitReaderGetValidBits(reader);
        KsvTools_BitBufferSetBitCounter(&reader->buffer, 0);
        const std::uint32_t word =
            (KsvTools_BitReaderReadBits(reader, 16) << 16) | KsvTools_BitReaderReadBits(reader, 16);
        const Layer2Header header = Layer2Header_Parse(word, dabMode != 0);
        if (!header.valid) {
            KsvTools_BitReaderPushBack(reader, kHeaderBits - 1); // the search is bit-wise
            continue;
        }
        input->header = header;
        input->headerValidBits = start;
        rewindToHeader(input);
        if (start < header.frameLengthBits)
            return kLayer2NotSynchronised;
        input->fixedHeader = word & kLayer2FixedHeaderMask;
        return kLayer2Ok;
    }
    return kLayer2NotSynchronised;
}

std::uint32_t checkSynchronised(Layer2Input* input, int dabMode)
{
    KsvBitReader* reader = &input->reader;
    const std::int32_t start = KsvTools_BitReaderGetValidBits(reader);
    std::uint32_t word = (KsvTools_BitReaderReadBits(reader, 16) << 16) | KsvTools_BitReaderReadBits(reader, 16);
    if (dabMode) {
        word = (word & ~0x800u) | 0x400u;
        if (((word ^ input->fixedHeader) & 0xFFFFF3FFu) != 0)
            word = (word & 0xFFFDFFFFu) | 0xFFF40000u;
    }
    const Layer2Header header = Layer2Header_Parse(word, dabMode != 0);
    rewindToHeader(input);
    if ((word & kLayer2FixedHeaderMask) != input->fixedHeader || !header.valid)
        return kLayer2SyncLost;
    input->header = header;
    input->headerValidBits = start;
    return start < header.frameLengthBits ? kLayer2FrameIncomplete : kLayer2Ok;
}

} // namespace

std::uint32_t Layer2Input_Sync(Layer2Input* input, int dabMode)
{
    if (input->status == kLayer2EndOfStream)
        return input->status;
    const bool synchronised = input->status == kLayer2Ok || input->status == kLayer2FrameIncomplete;
    if (KsvTools_BitReaderGetValidBits(&input->reader) < kHeaderBits)
        input->status = synchronised ? kLayer2FrameIncomplete : kLayer2NotSynchronised;
    else
        input->status = synchronised ? checkSynchronised(input, dabMode) : search(input, dabMode);
    if (input->endOfStream && (input->status == kLayer2NotSynchronised || input->status == kLayer2FrameIncomplete))
        input->status = kLayer2EndOfStream;
    return input->status;
}
