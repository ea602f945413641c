#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rtkdab {

/// Every ETI(NI) frame of a recording is this long, padding included (EN 300 799, G.703 variant).
constexpr std::size_t kEtiFrameSize = 6144;

/// One sub-channel of a frame: its SubChId and one logical frame of its bytes.
struct EtiSubchannel {
    int id;
    std::span<const std::uint8_t> data;
};

/// The parts of one valid frame, as views into the frame's bytes.
struct EtiFrame {
    std::span<const std::uint8_t> fic;
    std::vector<EtiSubchannel> subchannels;
};

/// CRC-16 of EN 300 799: polynomial 0x1021, preset 0xFFFF, result inverted.
std::uint16_t etiCrc(std::span<const std::uint8_t> bytes);

/// Whether the bytes at the start of `bytes` begin with either frame sync word.
bool hasEtiSync(std::span<const std::uint8_t> bytes);

/// Parses the kEtiFrameSize bytes of a frame; empty when the sync, the lengths or a CRC are wrong.
std::optional<EtiFrame> parseEtiFrame(std::span<const std::uint8_t> frame);

} // namespace rtkdab
