#include "support/eti.h"

#include "support/files.h"

namespace test::eti {

std::uint16_t crc16(std::span<const std::uint8_t> bytes)
{
    unsigned crc = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        crc ^= static_cast<unsigned>(byte) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return static_cast<std::uint16_t>(~crc & 0xFFFF);
}

std::span<const std::uint8_t> Frame::subChannel(int subChId) const
{
    for (const auto& s : subChannels)
        if (s.subChId == subChId)
            return s.bytes;
    return {};
}

std::optional<Frame> parseFrame(std::span<const std::uint8_t> b)
{
    if (b.size() < kFrameBytes)
        return std::nullopt;
    const bool syncA = b[1] == 0x07 && b[2] == 0x3A && b[3] == 0xB6;
    const bool syncB = b[1] == 0xF8 && b[2] == 0xC5 && b[3] == 0x49;
    if (!syncA && !syncB)
        return std::nullopt;
    Frame frame;
    frame.fct = b[4];
    const bool ficPresent = (b[5] & 0x80) != 0;
    const int nst = b[5] & 0x7F;
    const int mid = (b[6] >> 3) & 3;
    const int fl = (b[6] & 7) << 8 | b[7];
    frame.mode = mid == 0 ? 4 : mid;
    const std::size_t ficBytes = ficPresent ? (frame.mode == 3 ? 128 : 96) : 0;
    int stlSum = 0;
    for (int i = 0; i < nst; ++i) {
        const auto* s = &b[8 + 4 * static_cast<std::size_t>(i)];
        const int stl = (s[2] & 3) << 8 | s[3];
        stlSum += stl;
        frame.subChannels.push_back({s[0] >> 2, (s[0] & 3) << 8 | s[1], s[2] >> 2, {}});
    }
    if (fl != nst + 1 + static_cast<int>(ficBytes / 4) + 2 * stlSum ||
        16 + 4 * static_cast<std::size_t>(fl) > kFrameBytes)
        return std::nullopt;
    const std::size_t eoh = 8 + 4 * static_cast<std::size_t>(nst);
    const std::uint16_t headerCrc = static_cast<std::uint16_t>(b[eoh + 2] << 8 | b[eoh + 3]);
    if (crc16(b.subspan(4, 6 + 4 * static_cast<std::size_t>(nst))) != headerCrc)
        return std::nullopt;
    std::size_t at = eoh + 4;
    frame.fic = b.subspan(at, ficBytes);
    at += ficBytes;
    for (int i = 0; i < nst; ++i) {
        const auto* s = &b[8 + 4 * static_cast<std::size_t>(i)];
        const std::size_t length = 8 * static_cast<std::size_t>((s[2] & 3) << 8 | s[3]);
        frame.subChannels[static_cast<std::size_t>(i)].bytes = b.subspan(at, length);
        at += length;
    }
    return frame;
}

Recording::Recording(const std::filesystem::path& path) : bytes_(readFile(path)) {}

std::optional<Frame> Recording::frame(std::size_t i) const
{
    if (i >= size())
        return std::nullopt;
    return parseFrame(std::span<const std::uint8_t>(bytes_).subspan(i * kFrameBytes, kFrameBytes));
}

std::vector<std::uint8_t> Recording::subChannelBytes(int subChId) const
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < size(); ++i)
        if (const auto f = frame(i)) {
            const auto bytes = f->subChannel(subChId);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    return out;
}

} // namespace test::eti
