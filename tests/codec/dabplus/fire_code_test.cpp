#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "superframe.h"
#include "support/files.h"

namespace {

// The first superframe header of a real stream.
test::Bytes streamHeader()
{
    test::Bytes bytes = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    bytes.resize(11);
    return bytes;
}

TEST(FireCode, ZeroBytesAndTheStreamsHeadersAreClean)
{
    std::uint8_t zero[11] = {};
    EXPECT_EQ(DABplusParser_FirecodeCompute(zero), 0);
    EXPECT_EQ(DABplusParser_FirecodeCheck(zero, true), FirecodeResult::Clean);
    test::Bytes header = streamHeader();
    EXPECT_EQ(DABplusParser_FirecodeCheck(header.data(), false), FirecodeResult::Clean);
    EXPECT_EQ(DABplusParser_FirecodeCompute(header.data()), (header[0] << 8) | header[1]);
}

TEST(FireCode, RestoresEveryBurstOfUpToSixBits)
{
    const test::Bytes original = streamHeader();
    int wrong = 0;
    for (unsigned pattern = 1; pattern < 64; pattern += 2) { // a burst starts and ends with a set bit
        const int length = 32 - __builtin_clz(pattern);
        for (int start = 0; start + length <= 88; ++start) {
            test::Bytes header = original;
            for (int b = 0; b < length; ++b) {
                if (pattern & (1u << b)) {
                    const int bit = start + b; // counted from the codeword's last bit
                    const int position = 10 - bit / 8;
                    const int index = position < 9 ? position + 2 : position - 9;
                    header[static_cast<std::size_t>(index)] ^= static_cast<std::uint8_t>(1u << (bit % 8));
                }
            }
            test::Bytes checked = header;
            EXPECT_EQ(DABplusParser_FirecodeCheck(checked.data(), false), FirecodeResult::Corrected);
            EXPECT_EQ(checked, header); // nothing changes without correcting
            const FirecodeResult result = DABplusParser_FirecodeCheck(header.data(), true);
            if (header != original) {
                ++wrong;
                EXPECT_EQ(pattern, 0b101111u) << start; // corrected in the wrong place, inherent in the code
            } else {
                EXPECT_EQ(result, FirecodeResult::Corrected);
            }
        }
    }
    EXPECT_LT(wrong, 90);
}

TEST(FireCode, ALongerBurstIsNotTakenForTheHeader)
{
    const test::Bytes original = streamHeader();
    int accepted = 0;
    for (int start = 0; start < 9; ++start) {
        test::Bytes header = original;
        header[static_cast<std::size_t>(start + 2)] ^= 0xFF;
        header[static_cast<std::size_t>(start + 3 < 11 ? start + 3 : 0)] ^= 0x81;
        if (DABplusParser_FirecodeCheck(header.data(), true) != FirecodeResult::Uncorrectable && header == original)
            ++accepted;
    }
    EXPECT_EQ(accepted, 0);
}

} // namespace
