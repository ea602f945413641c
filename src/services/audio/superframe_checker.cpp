#include "services/audio/superframe_checker.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "dabplus/fire_code.h"
#include "services/audio/reed_solomon.h"

namespace ZTV {

namespace {

constexpr int kSuperframeFrames = 5;

// ISO/IEC 11172-3 and ISO/IEC 13818-3, 2.4.2.3: Layer II bit rates in kbit/s by bitrate_index; index 0 is
// free format and 15 forbidden.
constexpr int kLayer2Mpeg1Kbps[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr int kLayer2LsfKbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

// 2.4.2.3, sampling_frequency by ID (version) and index; 0 is reserved.
constexpr int kSampleRates[4][4] = {
    {11025, 12000, 8000, 0},  // MPEG 2.5
    {0, 0, 0, 0},             // reserved
    {22050, 24000, 16000, 0}, // MPEG-2 (lower sampling frequencies)
    {44100, 48000, 32000, 0}, // MPEG-1
};

constexpr int kLayerII = 2; // the layer field of Layer II is binary 10
constexpr int kMaxLayer2FrameBytes = 1152;

// Parameters of the DAB+ Reed-Solomon code: RS(120,110) shortened from RS(255,245) over GF(2^8) with
// x^8 + x^4 + x^3 + x^2 + 1 (ETSI TS 102 563, 6.1).
constexpr int kRsSymbolSize = 8;
constexpr int kRsFieldPolynomial = 0x11D;
constexpr int kRsFirstRoot = 0;
constexpr int kRsPrimitiveElement = 1;
constexpr int kRsRoots = 10;
constexpr int kRsPadding = 135;

} // namespace

int checkFireCode(std::uint8_t* header, bool checkOnly)
{
    if (checkOnly) {
        std::uint8_t copy[11];
        std::copy(header, header + 11, copy);
        return static_cast<int>(DABplusParser_FirecodeCheck(copy, false));
    }
    std::uint8_t before[11];
    std::copy(header, header + 11, before);
    const FirecodeResult result = DABplusParser_FirecodeCheck(header, true);
    if (result == FirecodeResult::Uncorrectable)
        return FireCodeUncorrectable;
    return std::equal(header, header + 11, before) ? FireCodeClean : FireCodeCorrectable;
}

int highestBit(std::uint32_t value)
{
    return value == 0 ? 0 : 31 - std::countl_zero(value);
}

int lowestBit(std::uint32_t value)
{
    return value == 0 ? 0 : std::countr_zero(value);
}

bool isLayer2Header(const std::uint8_t* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3;
    const int layer = (p[1] >> 1) & 3;
    const int sampleRate = kSampleRates[version][(p[2] >> 2) & 3];
    if (layer != kLayerII || (sampleRate != 48000 && sampleRate != 24000))
        return false;
    const int index = p[2] >> 4;
    const int kbps = sampleRate == 48000 ? kLayer2Mpeg1Kbps[index] : kLayer2LsfKbps[index];
    const int frameBytes = kbps * 1152000 / (8 * sampleRate);
    return frameBytes > 0 && frameBytes <= kMaxLayer2FrameBytes;
}

SuperframeChecker& SuperframeChecker::instance()
{
    static SuperframeChecker checker;
    return checker;
}

int SuperframeChecker::codecIndex()
{
    if (codecIndex_ < 0)
        codecIndex_ = getReedSolomonCodec(kRsSymbolSize, kRsFieldPolynomial, kRsFirstRoot, kRsPrimitiveElement,
                                          kRsRoots, kRsPadding);
    return codecIndex_;
}

bool SuperframeChecker::isSuperframeStart(const std::uint8_t* data, int length, int frameSize)
{
    codecIndex();
    if (data == nullptr || frameSize <= 0 || length < frameSize)
        return false;
    if (length >= 3 && isLayer2Header(data))
        return true;
    if (length < (kSuperframeFrames + 1) * frameSize)
        return false;
    std::uint8_t header[11];
    std::copy(data, data + 11, header);
    if (checkFireCode(header, true) != FireCodeClean)
        return false;
    std::copy(data + kSuperframeFrames * frameSize, data + kSuperframeFrames * frameSize + 11, header);
    if (checkFireCode(header, true) != FireCodeClean)
        return false;
    const int superframeBytes = kSuperframeFrames * frameSize;
    if (std::all_of(data, data + superframeBytes, [](std::uint8_t b) { return b == 0; }))
        return false;
    std::vector<std::uint8_t> copy(data, data + superframeBytes);
    return correctSuperframe(copy.data(), superframeBytes, false);
}

} // namespace ZTV
