#pragma once

// A reader of ETI(NI) recordings (ETSI EN 300 799, G.703 frames of 6144 bytes without a file header) for
// tests: frames, their FIC bytes and the bytes of each sub-channel by SubChId.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace test::eti {

constexpr std::size_t kFrameBytes = 6144;

struct SubChannel {
    int subChId;
    int startAddress;                    ///< capacity units
    int protection;                      ///< TPL
    std::span<const std::uint8_t> bytes; ///< one logical frame: 8 x STL bytes
};

struct Frame {
    int fct;                           ///< frame count 0..249
    int mode;                          ///< transmission mode 1..4
    std::span<const std::uint8_t> fic; ///< 96 bytes (128 in mode III), empty without FIC
    std::vector<SubChannel> subChannels;

    /// The sub-channel's bytes, empty when the frame has none.
    std::span<const std::uint8_t> subChannel(int subChId) const;
};

/// Parses one frame; nullopt when its sync, lengths or header CRC are wrong.
std::optional<Frame> parseFrame(std::span<const std::uint8_t> bytes);

/// A whole recording kept in memory.
class Recording {
public:
    /// Throws std::runtime_error when the file cannot be read.
    explicit Recording(const std::filesystem::path& path);

    std::size_t size() const { return bytes_.size() / kFrameBytes; }
    /// Frame i; nullopt when it is damaged.
    std::optional<Frame> frame(std::size_t i) const;
    /// The sub-channel's bytes of every frame, in order.
    std::vector<std::uint8_t> subChannelBytes(int subChId) const;

private:
    std::vector<std::uint8_t> bytes_;
};

/// CRC of the ETI header and MST (polynomial 0x1021, preset 0xFFFF, result inverted), bit by bit.
std::uint16_t crc16(std::span<const std::uint8_t> bytes);

} // namespace test::eti
