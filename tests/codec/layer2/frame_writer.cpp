#include "frame_writer.h"

#include <cmath>
#include <numbers>
#include <random>

#include "layer2_tables.h"

namespace l2test {

namespace {

constexpr int kBitRates[2][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
};
constexpr int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};

class BitWriter {
public:
    void put(std::uint32_t value, int bits)
    {
        for (int b = bits - 1; b >= 0; --b)
            bits_.push_back(((value >> b) & 1u) != 0);
    }
    std::size_t size() const { return bits_.size(); }
    std::vector<bool>& bits() { return bits_; }

private:
    std::vector<bool> bits_;
};

const Layer2AllocRow* table(const FrameSpec& spec)
{
    if (spec.id == 0)
        return kLayer2AllocLSF;
    const int choice = kLayer2TableChoice[channels(spec) == 2 ? 1 : 0][spec.frequencyIndex][spec.bitRateIndex];
    const Layer2AllocRow* tables[] = {nullptr, kLayer2AllocA, kLayer2AllocB, kLayer2AllocC, kLayer2AllocD};
    return tables[choice];
}

// The transmitted scale-factor indices of a subband in stream order.
std::vector<int> transmitted(const FrameSpec& spec, int ch, int sb)
{
    const int* s = spec.scaleFactor[ch][sb];
    switch (spec.scfsi[ch][sb]) {
    case 0:
        return {s[0], s[1], s[2]};
    case 1:
        return {s[0], s[2]};
    case 2:
        return {s[0]};
    default:
        return {s[0], s[1]};
    }
}

int scfCrcBytes(const FrameSpec& spec)
{
    const int perChannel = kBitRates[spec.id][spec.bitRateIndex] * 1000 / channels(spec);
    return perChannel < 56000 && sampleRate(spec) == 48000 ? 2 : 4;
}

} // namespace

int sampleRate(const FrameSpec& spec)
{
    return kRates[spec.id][spec.frequencyIndex];
}

int channels(const FrameSpec& spec)
{
    return spec.mode == 3 ? 1 : 2;
}

int frameBytes(const FrameSpec& spec)
{
    return kBitRates[spec.id][spec.bitRateIndex] * 1000 / 8 * 1152 / sampleRate(spec);
}

int sblimit(const FrameSpec& spec)
{
    if (spec.id == 0)
        return 30;
    const int choice = kLayer2TableChoice[channels(spec) == 2 ? 1 : 0][spec.frequencyIndex][spec.bitRateIndex];
    const int limits[] = {0, 27, 30, 8, 12};
    return limits[choice];
}

int bound(const FrameSpec& spec)
{
    const int limit = sblimit(spec);
    return spec.mode == 1 ? std::min(4 * (spec.modeExtension + 1), limit) : limit;
}

int nbal(const FrameSpec& spec, int sb)
{
    return table(spec)[sb].nbal;
}

int steps(const FrameSpec& spec, int sb, int allocation)
{
    const int cls = table(spec)[sb].classes[allocation];
    return cls < 0 ? 0 : kLayer2QuantClasses[cls].steps;
}

void scfCrc(const FrameSpec& spec, std::uint8_t crc[4])
{
    const int groupStart[5] = {0, 4, 8, 16, 32};
    const int limit = sblimit(spec);
    for (int g = 0; g < 4; ++g) {
        unsigned value = 0;
        for (int sb = groupStart[g]; sb < std::min(groupStart[g + 1], limit); ++sb) {
            for (int ch = 0; ch < channels(spec); ++ch) {
                const int allocation = sb < bound(spec) ? spec.allocation[ch][sb] : spec.allocation[0][sb];
                if (allocation == 0)
                    continue;
                for (int index : transmitted(spec, ch, sb)) {
                    for (int b = 5; b >= 3; --b) {
                        const unsigned in = (static_cast<unsigned>(index) >> b) & 1u;
                        const unsigned top = (value >> 7) & 1u;
                        value = ((value << 1) & 0xFF) ^ ((in ^ top) ? 0x1Du : 0u);
                    }
                }
            }
        }
        crc[g] = static_cast<std::uint8_t>(value);
    }
}

namespace {

BitWriter buildBits(const FrameSpec& spec)
{
    BitWriter w;
    const int chs = channels(spec);
    const int limit = sblimit(spec);
    const int jointBound = bound(spec);
    w.put(0xFFF, 12);
    w.put(static_cast<std::uint32_t>(spec.id), 1);
    w.put(2, 2); // Layer II
    w.put(0, 1); // protected
    w.put(static_cast<std::uint32_t>(spec.bitRateIndex), 4);
    w.put(static_cast<std::uint32_t>(spec.frequencyIndex), 2);
    w.put(0, 2); // padding, private
    w.put(static_cast<std::uint32_t>(spec.mode), 2);
    w.put(static_cast<std::uint32_t>(spec.modeExtension), 2);
    w.put(0, 4);
    w.put(0, 16); // CRC, filled in below
    const std::size_t protectedStart = w.size();
    auto allocationOf = [&](int ch, int sb) {
        return sb < jointBound ? spec.allocation[ch][sb] : spec.allocation[0][sb];
    };
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < (sb < jointBound ? chs : 1); ++ch)
            w.put(static_cast<std::uint32_t>(spec.allocation[ch][sb]), nbal(spec, sb));
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < chs; ++ch)
            if (allocationOf(ch, sb) != 0)
                w.put(static_cast<std::uint32_t>(spec.scfsi[ch][sb]), 2);
    const std::size_t protectedEnd = w.size();
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < chs; ++ch)
            if (allocationOf(ch, sb) != 0)
                for (int index : transmitted(spec, ch, sb))
                    w.put(static_cast<std::uint32_t>(index), 6);
    for (int granule = 0; granule < 12; ++granule) {
        for (int sb = 0; sb < limit; ++sb) {
            for (int ch = 0; ch < (sb < jointBound ? chs : 1); ++ch) {
                const int allocation = allocationOf(ch, sb);
                if (allocation == 0)
                    continue;
                const int n = steps(spec, sb, allocation);
                const int* v = &spec.value[ch][sb][3 * granule];
                const int cls = table(spec)[sb].classes[allocation];
                const Layer2QuantClass& q = kLayer2QuantClasses[cls];
                if (q.grouped) {
                    w.put(static_cast<std::uint32_t>(v[0] + n * v[1] + n * n * v[2]), q.codewordBits);
                } else {
                    for (int i = 0; i < 3; ++i)
                        w.put(static_cast<std::uint32_t>(v[i]), q.sampleBits);
                }
            }
        }
    }

    // CRC-16 over header bits 16..31, the allocation and the SCFSI (2.4.3.1).
    unsigned crc = 0xFFFF;
    auto fold = [&](bool bit) {
        const bool top = (crc & 0x8000) != 0;
        crc = (crc << 1) & 0xFFFF;
        if (bit != top)
            crc ^= 0x8005;
    };
    std::vector<bool>& bits = w.bits();
    for (std::size_t i = 16; i < 32; ++i)
        fold(bits[i]);
    for (std::size_t i = protectedStart; i < protectedEnd; ++i)
        fold(bits[i]);
    for (int b = 0; b < 16; ++b)
        bits[32 + static_cast<std::size_t>(b)] = ((crc >> (15 - b)) & 1u) != 0;
    return w;
}

} // namespace

std::size_t dataBits(const FrameSpec& spec)
{
    return buildBits(spec).size();
}

std::vector<std::uint8_t> writeFrame(const FrameSpec& spec, const std::uint8_t nextCrc[4], bool dab)
{
    BitWriter w = buildBits(spec);
    std::vector<bool>& bits = w.bits();

    const auto size = static_cast<std::size_t>(frameBytes(spec));
    std::vector<std::uint8_t> bytes(size, 0);
    for (std::size_t i = 0; i < bits.size() && i / 8 < size; ++i)
        if (bits[i])
            bytes[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
    std::vector<std::uint8_t> tail = spec.xpad;
    if (dab) {
        if (scfCrcBytes(spec) == 4)
            tail.insert(tail.end(), {nextCrc[3], nextCrc[2]});
        tail.insert(tail.end(), {nextCrc[1], nextCrc[0], spec.fpad[0], spec.fpad[1]});
    }
    std::copy(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size()));
    return bytes;
}

std::vector<std::uint8_t> writeStream(const std::vector<FrameSpec>& frames, bool dab)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::uint8_t next[4] = {};
        if (i + 1 < frames.size())
            scfCrc(frames[i + 1], next);
        const auto bytes = writeFrame(frames[i], next, dab);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<double> ModelDecoder::decode(const FrameSpec& spec)
{
    const int chs = channels(spec);
    const int limit = sblimit(spec);
    std::vector<double> out(static_cast<std::size_t>(1152 * chs));
    for (int slot = 0; slot < 36; ++slot) {
        for (int ch = 0; ch < chs; ++ch) {
            double s[32] = {};
            for (int sb = 0; sb < limit; ++sb) {
                const int c = sb < bound(spec) ? ch : 0;
                const int allocation = spec.allocation[c][sb];
                if (allocation == 0)
                    continue;
                const int n = steps(spec, sb, allocation);
                const double scale = 2.0 * std::exp2(-spec.scaleFactor[ch][sb][slot / 12] / 3.0);
                s[sb] = scale * (2.0 * spec.value[c][sb][slot] - (n - 1)) / n;
            }
            double* v = v_[ch];
            for (int i = 1023; i >= 64; --i)
                v[i] = v[i - 64];
            for (int i = 0; i < 64; ++i) {
                double sum = 0;
                for (int k = 0; k < 32; ++k)
                    sum += s[k] * std::cos((16 + i) * (2 * k + 1) * std::numbers::pi / 64);
                v[i] = sum;
            }
            for (int j = 0; j < 32; ++j) {
                double sum = 0;
                for (int m = 0; m < 8; ++m)
                    sum += kLayer2SynthesisWindow65536[64 * m + j] / 65536.0 * v[128 * m + j] +
                           kLayer2SynthesisWindow65536[64 * m + 32 + j] / 65536.0 * v[128 * m + 96 + j];
                out[static_cast<std::size_t>((32 * slot + j) * chs + ch)] = sum * 32768.0;
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> surroundField(const std::vector<std::uint8_t>& payload, std::uint32_t type, int declared)
{
    std::vector<bool> bits;
    auto put = [&](std::uint32_t value, int count) {
        for (int b = count - 1; b >= 0; --b)
            bits.push_back(((value >> b) & 1u) != 0);
    };
    std::vector<bool> covered;
    auto cover = [&](std::uint32_t value, int count) {
        for (int b = count - 1; b >= 0; --b)
            covered.push_back(((value >> b) & 1u) != 0);
    };
    cover(type, 4);
    cover(static_cast<std::uint32_t>(declared), 8);
    for (std::uint8_t byte : payload)
        cover(byte, 8);
    unsigned crc = 0xFFFF;
    for (bool bit : covered) {
        const bool top = (crc & 0x8000) != 0;
        crc = (crc << 1) & 0xFFFF;
        if (bit != top)
            crc ^= 0x8005;
    }
    put(0x8E5, 12);
    put(type, 4);
    put(static_cast<std::uint32_t>(declared), 8);
    put(crc, 16);
    for (std::uint8_t byte : payload)
        put(byte, 8);
    std::vector<std::uint8_t> bytes((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            bytes[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
    return bytes;
}

std::vector<std::uint8_t> surroundNoiseStream(int frames, int withSurround)
{
    const std::vector<std::uint8_t> payload = {0x06, 0x32, 0x24, 0x80, 0x00, 0x07, 0x04, 0x09, 0x9D, 0xE0, 0x00, 0x00};
    const std::vector<std::uint8_t> field = surroundField(payload, 7, static_cast<int>(payload.size()));
    std::mt19937 random(21);
    std::vector<FrameSpec> specs;
    for (int f = 0; f < frames; ++f) {
        FrameSpec spec;
        for (int ch = 0; ch < 2; ++ch)
            for (int sb = 0; sb < 8; ++sb) {
                int allocation = 4;
                while (steps(spec, sb, allocation) == 0)
                    --allocation;
                spec.allocation[ch][sb] = allocation;
                const int count = steps(spec, sb, allocation);
                for (int part = 0; part < 3; ++part)
                    spec.scaleFactor[ch][sb][part] = 8 + sb;
                for (int i = 0; i < 36; ++i)
                    spec.value[ch][sb][i] = std::uniform_int_distribution<int>(0, count - 1)(random);
            }
        spec.xpad = f < withSurround ? field : std::vector<std::uint8_t>(field.size(), 0);
        specs.push_back(spec);
    }
    return writeStream(specs);
}

} // namespace l2test
