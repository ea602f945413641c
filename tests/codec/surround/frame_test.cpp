#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ec_writer.h"
#include "mps_writer.h"
#include "spatial_decoder.h"
#include "spatial_frame.h"
#include "surround/mps_decoder.h"

namespace {

using mpstest::BitWriter;
using mpstest::EcData;

/// A 5-2-5 frame of the writer's default configuration: every element given, smoothing mode 0.
struct FrameSpec {
    bool variable = false;
    int sets = 1;
    std::vector<int> slots; ///< variable framing: the coded slot offsets and their bit counts, as pairs
    int independent = 1;
    EcData cld[3], icc[2], cpc1, cpc2, tttIcc;
};

EcData defaults(int sets)
{
    return {std::vector<int>(static_cast<std::size_t>(sets), 0), {}};
}

FrameSpec defaultFrame(int sets)
{
    FrameSpec f;
    f.sets = sets;
    for (auto& e : f.cld)
        e = defaults(sets);
    for (auto& e : f.icc)
        e = defaults(sets);
    f.cpc1 = f.cpc2 = f.tttIcc = defaults(sets);
    return f;
}

std::vector<std::uint8_t> writeFrame(const FrameSpec& f, int* bits = nullptr)
{
    BitWriter w;
    w.put(f.variable ? 1 : 0, 1);
    w.put(static_cast<std::uint32_t>(f.sets - 1), 3);
    for (std::size_t i = 0; i + 1 < f.slots.size(); i += 2)
        w.put(static_cast<std::uint32_t>(f.slots[i]), f.slots[i + 1]);
    w.put(static_cast<std::uint32_t>(f.independent), 1);
    for (const auto& e : f.cld)
        EXPECT_TRUE(mpstest::writeEcData(w, e));
    for (const auto& e : f.icc)
        EXPECT_TRUE(mpstest::writeEcData(w, e));
    for (const EcData* e : {&f.cpc1, &f.cpc2, &f.tttIcc})
        EXPECT_TRUE(mpstest::writeEcData(w, *e));
    for (int i = 0; i < f.sets; ++i)
        w.put(0, 2); // bsSmoothMode
    w.align();       // before the extension frames
    if (bits != nullptr)
        *bits = w.bits();
    return w.bytes();
}

struct Spatial {
    std::unique_ptr<MpsSpatialDecoder> d = std::make_unique<MpsSpatialDecoder>();
    SpatialSpecificConfig config{};
    Spatial()
    {
        MpsConfig_SetDefault(&config, 48000, 32);
        EXPECT_EQ(MpsSpatialDecoder_Init(d.get(), config, 1, 0), kMpsOk);
    }
    std::int32_t parse(const std::vector<std::uint8_t>& bytes, std::int32_t* bitsRead)
    {
        return MpsDecoder_ParseFrame(d.get(), config, bytes.data(), static_cast<std::int32_t>(bytes.size()), bitsRead);
    }
};

TEST(SpatialFrame, ReadsFramingAndCodedSetsIntoTheirBands)
{
    Spatial s;
    // Fixed framing, three sets at 32 slots: slots 10, 21 and 31.
    FrameSpec fixed = defaultFrame(3);
    // Box 1's CLD: set 0 default, set 1 a coarse pair with stride 5 (read sets 0 and 1), set 2 its second set.
    mpstest::EcRead read;
    read.pair = true;
    read.coarse = 1;
    read.strideCode = 2;
    read.data.type = 0;
    read.data.bands = 6; // 28 bands in groups of 4, 4, 5, 5, 5, 5
    read.data.scheme = mpstest::Scheme::Huff1D;
    read.data.allowTime = false;
    read.data.direction = {0, 1};
    read.data.previous.assign(6, 7); // the default 15, halved for the coarse set
    read.data.values[0] = {-7, -3, 0, 2, 5, 7};
    read.data.values[1] = {-6, -3, 1, 2, 4, 7};
    fixed.cld[1] = {{0, 3, 3}, {read}};
    int bits = 0;
    std::int32_t bitsRead = 0;
    ASSERT_EQ(s.parse(writeFrame(fixed, &bits), &bitsRead), kMpsOk);
    EXPECT_EQ(bitsRead, bits);
    const MpsSpatialFrame& f = s.d->frame;
    EXPECT_EQ(f.numParamSets, 3);
    EXPECT_EQ(f.paramSlot[0], 10);
    EXPECT_EQ(f.paramSlot[1], 21);
    EXPECT_EQ(f.paramSlot[2], 31);
    EXPECT_EQ(f.modes[0].readSets[1], 2);
    EXPECT_EQ(f.modes[0].coarse[1][1], 1);
    for (int g = 0; g < 6; ++g) {
        EXPECT_EQ(f.coded[0][1][0][g], read.data.values[0][static_cast<std::size_t>(g)]);
        EXPECT_EQ(f.coded[0][1][1][g], read.data.values[1][static_cast<std::size_t>(g)]);
    }
    // The carried row: the last set's values over each group's bands, at the coarse state.
    const int borders[7] = {0, 4, 8, 13, 18, 23, 28};
    for (int g = 0; g < 6; ++g)
        for (int b = borders[g]; b < borders[g + 1]; ++b)
            EXPECT_EQ(f.previous[0][1][b], read.data.values[1][static_cast<std::size_t>(g)]);
    EXPECT_EQ(f.modes[0].coarseState[1], 1);

    // Variable framing, one set at 32 slots: the slot takes 5 bits.
    FrameSpec variable = defaultFrame(1);
    variable.variable = true;
    variable.slots = {31, 5};
    ASSERT_EQ(s.parse(writeFrame(variable, &bits), &bitsRead), kMpsOk);
    EXPECT_EQ(bitsRead, bits);
    EXPECT_EQ(s.d->frame.paramSlot[0], 31);
}

TEST(SpatialFrame, RefusesDamagedFramesAndKeepsTheLastGoodRows)
{
    Spatial s;
    std::int32_t bitsRead = 0;
    // Eight parameter sets, and a variable slot beyond the frame (two sets: the first may use 31 values, 5 bits).
    FrameSpec eight = defaultFrame(8);
    EXPECT_EQ(s.parse(writeFrame(eight), &bitsRead), kMpsParamSets);
    FrameSpec late = defaultFrame(2);
    late.variable = true;
    late.slots = {31, 5, 0, 0};
    EXPECT_EQ(s.parse(writeFrame(late), &bitsRead), kMpsBadSlot);

    FrameSpec good = defaultFrame(2);
    mpstest::EcRead read;
    read.data.type = 0;
    read.data.bands = 28;
    read.data.scheme = mpstest::Scheme::Pcm;
    read.data.previous.assign(28, 15);
    read.data.values[0].assign(28, 4);
    good.cld[2] = {{3, 1}, {read}};
    const std::vector<std::uint8_t> bytes = writeFrame(good);
    ASSERT_EQ(s.parse(bytes, &bitsRead), kMpsOk);
    const auto before = std::make_unique<MpsSpatialFrame>(s.d->frame);
    for (std::size_t n = 1; n + 1 < bytes.size(); ++n) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(s.parse(cut, &bitsRead), kMpsOk) << n;
        EXPECT_LE(bitsRead, static_cast<std::int32_t>(8 * n));
        EXPECT_EQ(std::memcmp(s.d->frame.previous, before->previous, sizeof(before->previous)), 0) << n;
    }
}

} // namespace
