#pragma once

// A test-side writer of MPEG Surround side information (ISO/IEC 23003-1 syntax), written from the standard's
// syntax and tables alone, apart from the decoder's code.

#include <cstdint>
#include <vector>

namespace mpstest {

class BitWriter {
public:
    void put(std::uint32_t value, int bits);
    void align();
    int bits() const { return count_; }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

struct Extension {
    int type = 0;
    std::vector<std::uint8_t> content; ///< written with the length field in front
};

/// The fields of a SpatialSpecificConfig, as written.
struct Config {
    int frequencyIndex = 3; ///< 48000 Hz
    int frameLength = 31;   ///< slots - 1
    int freqRes = 1;        ///< 28 bands
    int treeConfig = 2;
    int quantMode = 0;
    int oneIcc = 0;
    int arbitraryDownmix = 0;
    int gainSur = 2;
    int gainLfe = 1;
    int gainDmx = 0;
    int matrixMode = 1;
    int tempShapeConfig = 0;
    int decorrConfig = 0;
    int lfeBands = 28; ///< bsOttBands of the LFE box
    int tttModeLow = 1;
    std::vector<Extension> extensions;
};

/// The SpatialSpecificConfig alone, byte aligned.
std::vector<std::uint8_t> writeSpatialSpecificConfig(const Config& config);

/// A whole payload: the type byte (frame type 3, configuration type 1), the configuration block, then the frame.
std::vector<std::uint8_t> writeConfigPayload(const Config& config, const std::vector<std::uint8_t>& frame);

} // namespace mpstest
