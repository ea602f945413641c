#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "aac_band_tables.h"
#include "concealment.h"
#include "spectral_tools.h"

namespace {

using namespace codec::aac;

// One channel at 48 kHz through the interpolating concealment, a frame at a time.
struct Channel {
    std::vector<std::int32_t> spectrum = std::vector<std::int32_t>(1024, 0);
    BandTables bands{&kBandOffsets960[3], &kBandOffsets120[3]};
    ConcealParams params;
    ConcealState state;
    NoiseState noise;
    ChannelStream stream;

    Channel()
    {
        AacDecoder_ConcealDefaults(&params);
        AacDecoder_ConcealReset(&state, &params);
        stream.spectrum = spectrum.data();
        stream.bands = &bands;
    }

    // A long frame whose 960 lines all hold value at exponent 20; a lost frame when value is 0.
    int run(std::int32_t value, int sequence, int shape)
    {
        for (int i = 0; i < 960; ++i)
            spectrum[i] = value;
        stream.ics.windowSequence = static_cast<std::uint8_t>(sequence);
        stream.ics.windowShape = static_cast<std::uint8_t>(shape);
        stream.ics.numGroups = 1;
        stream.ics.groupLength[0] = 1;
        stream.ics.maxSfb = 49;
        stream.ics.numBands = 49;
        stream.windowExponent[0] = 20;
        return AacDecoder_Conceal(&state, &stream, &noise, value != 0);
    }
};

// A frame lost between two long frames is output one frame late, rebuilt from both neighbours: the
// geometric mean of their band energies with random signs, as an only-long sine-window frame whatever
// block type its predecessor had; good frames pass bit for bit, one frame late.
TEST(AacConcealment, ALostLongFrameIsTheMeanOfItsNeighboursAsAnOnlyLongFrame)
{
    Channel c;
    EXPECT_EQ(c.run(1024, kLongStop, 1), 0);
    EXPECT_EQ(c.spectrum[0], 0) << "the first output is the empty store";
    EXPECT_EQ(c.run(0, kOnlyLong, 0), 0);
    EXPECT_EQ(c.spectrum[100], 1024) << "the last good frame, due now";
    EXPECT_EQ(c.stream.ics.windowSequence, kLongStop);

    EXPECT_EQ(c.run(4096, kOnlyLong, 0), 1);
    EXPECT_EQ(c.stream.ics.windowSequence, kOnlyLong);
    EXPECT_EQ(c.stream.ics.windowShape, 0);
    EXPECT_EQ(c.stream.windowExponent[0], 20);
    int negative = 0;
    for (int i = 0; i < 960; ++i) {
        ASSERT_EQ(std::abs(c.spectrum[i]), 2048) << i;
        negative += c.spectrum[i] < 0 ? 1 : 0;
    }
    EXPECT_GT(negative, 100);
    EXPECT_LT(negative, 860);

    EXPECT_EQ(c.run(1024, kOnlyLong, 0), 0);
    for (int i = 0; i < 960; ++i)
        ASSERT_EQ(c.spectrum[i], 4096) << i;
}

} // namespace
