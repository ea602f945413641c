#pragma once

#include <cstdint>
#include <vector>

namespace test {

/// One sub-channel of a frame to write: SubChId and its logical frame (a multiple of 8 bytes).
struct EtiWriterSubchannel {
    int id;
    std::vector<std::uint8_t> data;
};

/// A 6144-byte ETI(NI) frame of transmission mode I, written as EN 300 799 lays it out.
std::vector<std::uint8_t> makeEtiFrame(int frameCount, const std::vector<std::uint8_t>& fic,
                                       const std::vector<EtiWriterSubchannel>& subchannels);

/// The FIC of three FIBs whose first data byte is `tag`, with valid FIB CRCs.
std::vector<std::uint8_t> makeTaggedFic(std::uint8_t tag);

} // namespace test
