#include "eti_frame.h"

#include <algorithm>
#include <array>

namespace rtkdab {
namespace {

constexpr std::array<std::uint8_t, 3> kSyncEven{0x07, 0x3A, 0xB6};
constexpr std::array<std::uint8_t, 3> kSyncOdd{0xF8, 0xC5, 0x49};
constexpr int kFicBytes = 96;
constexpr int kFicBytesModeIII = 128;
constexpr int kModeIII = 3;

constexpr std::array<std::uint16_t, 256> makeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr auto kCrcTable = makeCrcTable();

std::uint16_t readWord(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

} // namespace

std::uint16_t etiCrc(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes)
        crc = static_cast<std::uint16_t>(crc << 8 ^ kCrcTable[(crc >> 8 ^ byte) & 0xFF]);
    return static_cast<std::uint16_t>(~crc);
}

bool hasEtiSync(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4)
        return false;
    const auto sync = bytes.subspan(1, 3);
    return std::equal(sync.begin(), sync.end(), kSyncEven.begin()) ||
           std::equal(sync.begin(), sync.end(), kSyncOdd.begin());
}

std::optional<EtiFrame> parseEtiFrame(std::span<const std::uint8_t> frame)
{
    if (frame.size() < kEtiFrameSize || !hasEtiSync(frame))
        return std::nullopt;
    const bool ficPresent = (frame[5] & 0x80) != 0;
    const std::size_t streams = frame[5] & 0x7F;
    const int mode = frame[6] >> 3 & 0x03;
    const std::size_t words = readWord(frame, 6) & 0x07FF;
    if (streams > 64)
        return std::nullopt;
    const std::size_t headerEnd = 8 + 4 * streams;
    if (etiCrc(frame.subspan(4, 6 + 4 * streams)) != readWord(frame, headerEnd + 2))
        return std::nullopt;

    const std::size_t ficBytes = !ficPresent ? 0 : mode == kModeIII ? kFicBytesModeIII : kFicBytes;
    std::size_t streamWords = 0;
    for (std::size_t i = 0; i < streams; ++i)
        streamWords += readWord(frame, 8 + 4 * i + 2) & 0x03FF;
    if (words != streams + 1 + ficBytes / 4 + 2 * streamWords || 16 + 4 * words > kEtiFrameSize)
        return std::nullopt;
    const std::size_t mstStart = headerEnd + 4;
    const std::size_t mstEnd = 8 + 4 * words;
    if (etiCrc(frame.subspan(mstStart, mstEnd - mstStart)) != readWord(frame, mstEnd))
        return std::nullopt;

    EtiFrame parsed;
    parsed.fic = frame.subspan(mstStart, ficBytes);
    std::size_t at = mstStart + ficBytes;
    for (std::size_t i = 0; i < streams; ++i) {
        const std::size_t length = 8 * (readWord(frame, 8 + 4 * i + 2) & 0x03FF);
        parsed.subchannels.push_back({frame[8 + 4 * i] >> 2, frame.subspan(at, length)});
        at += length;
    }
    return parsed;
}

} // namespace rtkdab
