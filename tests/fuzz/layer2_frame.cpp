// Bytes as Layer II frames: synchronisation, CRCs, allocation, scale factors, samples, ancillary field and
// the MPEG Surround payload search. The first byte chooses DAB mode (bit 0), surround and the layout (bits 1,
// 2 and 7), the size of the pieces handed over (bits 4-6: 96 bytes and 160 more for each step) and whether the CRC-16
// of every frame found is made right first (bit 3), so that the fuzzer reaches the scale factors and samples behind it.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "layer2/layer2_decoder.h"
#include "layer2_tables.h"

namespace {

constexpr int kSampleRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
constexpr int kBitRates[2][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
};

struct BitCursor {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t bit;
    bool overrun = false;
    unsigned read(int count)
    {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit / 8 >= size) {
                overrun = true;
                return 0;
            }
            value = value << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
        }
        return value;
    }
};

/// ISO/IEC 11172-3 CRC-16 (x^16 + x^15 + x^2 + 1, preset 0xFFFF) over bits of the frame.
void crcBits(std::uint16_t& crc, BitCursor& cursor, int count)
{
    for (int i = 0; i < count; ++i) {
        const unsigned in = cursor.read(1);
        const unsigned top = crc >> 15 & 1u;
        crc = static_cast<std::uint16_t>(crc << 1 ^ ((in ^ top) != 0 ? 0x8005 : 0));
    }
}

/// The length of the protected frame at `frame` after its CRC word was made right; 0 where no such frame
/// starts.
std::size_t protectFrame(std::uint8_t* frame, std::size_t size, bool dab)
{
    if (size < 6)
        return 0;
    const std::uint32_t word = static_cast<std::uint32_t>(frame[0]) << 24 | frame[1] << 16 | frame[2] << 8 | frame[3];
    const unsigned id = word >> 19 & 1;
    const unsigned bitRateIndex = word >> 12 & 15;
    const unsigned frequencyIndex = word >> 10 & 3;
    const unsigned mode = word >> 6 & 3;
    const bool frequencyOk = dab ? frequencyIndex == 1 : frequencyIndex != 3;
    if ((word >> 20) != 0xFFF || (word >> 17 & 3) != 2 || (word >> 16 & 1) != 0 || bitRateIndex == 0 ||
        bitRateIndex == 15 || !frequencyOk)
        return 0;
    const int channels = mode == 3 ? 1 : 2;
    const Layer2AllocRow* rows = kLayer2AllocLSF;
    int sblimit = 30;
    if (id == 1) {
        switch (kLayer2TableChoice[channels - 1][frequencyIndex][bitRateIndex]) {
        case 1:
            rows = kLayer2AllocA, sblimit = 27;
            break;
        case 2:
            rows = kLayer2AllocB, sblimit = 30;
            break;
        case 3:
            rows = kLayer2AllocC, sblimit = 8;
            break;
        case 4:
            rows = kLayer2AllocD, sblimit = 12;
            break;
        default:
            return 0;
        }
    }
    const int bound = std::min(mode == 1 ? 4 * static_cast<int>((word >> 4 & 3) + 1) : sblimit, sblimit);
    std::uint16_t crc = 0xFFFF;
    BitCursor cursor{frame, size, 16};
    crcBits(crc, cursor, 16);
    cursor.bit += 16;
    bool allocated[2][32] = {};
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
            const std::size_t at = cursor.bit;
            const unsigned value = cursor.read(rows[sb].nbal);
            cursor.bit = at;
            crcBits(crc, cursor, rows[sb].nbal);
            allocated[ch][sb] = rows[sb].classes[value & 15] >= 0;
            if (sb >= bound)
                allocated[1][sb] = allocated[0][sb];
        }
    }
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocated[ch][sb])
                crcBits(crc, cursor, 2);
    if (cursor.overrun)
        return 0;
    frame[4] = static_cast<std::uint8_t>(crc >> 8);
    frame[5] = static_cast<std::uint8_t>(crc);
    const std::size_t length =
        static_cast<std::size_t>(kBitRates[id][bitRateIndex] * 1000 / 8 * 1152 / kSampleRates[id][frequencyIndex]) +
        (word >> 9 & 1);
    return std::max<std::size_t>(length, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    std::vector<std::uint8_t> bytes(data, data + size);
    if ((flags & 8) != 0) {
        for (std::size_t at = 1; at < size;) {
            const std::size_t length = protectFrame(bytes.data() + at, size - at, (flags & 1) != 0);
            at += length > 0 ? length : 1;
        }
    }
    data = bytes.data();
    Layer2Decoder* decoder = Layer2Decoder_Open(0, 0, flags & 1, 1);
    if (decoder == nullptr)
        return 0;
    Layer2Decoder_SetParam(decoder, 9, (flags >> 1) & 1);
    Layer2Decoder_SetParam(decoder, 0, (flags >> 2) & 1);
    Layer2Decoder_SetParam(decoder, 8, (flags >> 7) & 1 ? 127 : 0);
    std::vector<std::int16_t> pcm(6 * 1152);
    std::uint8_t pad[200];
    // The rest in pieces: each piece is handed over as the bytes of one frame.
    std::size_t offset = 1;
    int round = 0;
    while (offset < size && round < 256) {
        const std::size_t piece = std::min<std::size_t>(size - offset, 96 + ((flags >> 4) & 7) * 160);
        int count = static_cast<int>(piece);
        Layer2Decoder_Fill(decoder, data + offset, 2048, &count);
        for (int i = 0; i < 3; ++i) {
            int samples = 0;
            int padBits = 0;
            std::uint8_t mps = 0;
            const int conceal = (round + i) % 7 == 6 ? 1 : 0;
            Layer2Decoder_DecodeFrame(decoder, pcm.data(), static_cast<int>(pcm.size()), &samples, pad, 200, &padBits,
                                      conceal, &mps);
        }
        offset += piece;
        ++round;
    }
    Layer2Decoder_Close(&decoder);
    return 0;
}
