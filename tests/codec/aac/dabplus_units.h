#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

/// The access units of an error-free DAB+ sub-channel recording (ETSI TS 102 563), cut from its
/// superframes without correction, and the AudioSpecificConfig that its superframe header implies.
struct DabPlusStream {
    std::vector<std::uint8_t> config;
    std::vector<std::vector<std::uint8_t>> accessUnits;
    int sampleRate = 0;
    int channels = 0;
};

DabPlusStream readDabPlusStream(const std::string& name, int kbps);

} // namespace test
