// The AAC core and its SBR decoder keep their per-frame work areas in the tool library's two shared
// memory sections, and nothing of a frame survives there to the next one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "aac_decoder_internal.h"
#include "dabplus/dabplus_decoder.h"
#include "ksv/system.h"
#include "sbr_internal.h"
#include "support/files.h"

namespace {

constexpr std::uint8_t kHeAacStereo[] = {0x2B, 0x11, 0x8A, 0x00}; // SBR, core 24 kHz, 2 channels

TEST(AacMemorySections, TheCoreAndItsSbrDecoderWorkInOnePairOfSharedSections)
{
    const KsvMemSection before0 = KsvTools_GetSectionEntry(0);
    const KsvMemSection before1 = KsvTools_GetSectionEntry(1);
    AacDecoder* d = AacDecoder_Open(0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(AacDecoder_ConfigRaw(d, kHeAacStereo, sizeof kHeAacStereo), 0);
    ASSERT_NE(d->sbrDecoder, nullptr);
    const KsvMemSection section0 = KsvTools_GetSectionEntry(0);
    const KsvMemSection section1 = KsvTools_GetSectionEntry(1);
    EXPECT_EQ(section0.referenceCount, before0.referenceCount + 2); // the core and SBR
    EXPECT_EQ(section1.referenceCount, before1.referenceCount + 2);
    EXPECT_EQ(section0.size, 8192u);
    EXPECT_EQ(section0.tag, 0x2000);
    EXPECT_EQ(section1.tag, 0x2001);

    // The core's side information, one channel after the other in section 0, and its spectra, 4096
    // bytes apart in section 1.
    EXPECT_EQ(static_cast<void*>(&d->streams[0]), section0.buffer);
    EXPECT_EQ(static_cast<void*>(&d->streams[1]), static_cast<void*>(&d->streams[0] + 1));
    auto* words1 = static_cast<std::int32_t*>(section1.buffer);
    EXPECT_EQ(d->streams[0].spectrum, words1);
    EXPECT_EQ(d->streams[1].spectrum, words1 + 1024);
    // Both SBR channels lay this frame's slots over sections 0 and 1, each slot 64 real and 64
    // imaginary values; only the six overlap slots are their own.
    auto* words0 = static_cast<std::int32_t*>(section0.buffer);
    for (codec::sbr::SbrChannel* channel : d->sbrDecoder->element->channel) {
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->qmfRe[0], channel->overlapRows[0]);
        EXPECT_EQ(channel->qmfRe[6], words0);
        EXPECT_EQ(channel->qmfIm[6], words0 + 64);
        EXPECT_EQ(channel->qmfRe[21], words0 + 15 * 128);
        EXPECT_EQ(channel->qmfRe[22], words1);
        EXPECT_EQ(channel->qmfIm[37], words1 + 15 * 128 + 64);
    }
    AacDecoder_Close(d);
    EXPECT_EQ(KsvTools_GetSectionEntry(0).referenceCount, before0.referenceCount);
    EXPECT_EQ(KsvTools_GetSectionEntry(1).referenceCount, before1.referenceCount);
}

/// The DAB+ decoder's PCM of a sub-channel; with scribble, both shared sections are filled with noise
/// before every call, as another decoder of the same thread would leave them.
std::vector<std::int16_t> decode(const test::Bytes& input, int n, bool scribble)
{
    DABplusDecoder* h = nullptr;
    EXPECT_EQ(DABplusDecoder_Open(&h, n), kDABplusOk);
    const std::int32_t size = DABplusDecoder_GetFrameSize(n);
    std::int32_t frames = static_cast<std::int32_t>(input.size()) / size;
    const std::uint8_t* p = input.data();
    std::vector<std::int16_t> pcm(25600);
    std::vector<std::int16_t> out;
    std::mt19937 random(5);
    for (int calls = 0; calls < 100000; ++calls) {
        for (int s = 0; scribble && s < 2; ++s) {
            const KsvMemSection section = KsvTools_GetSectionEntry(s);
            auto* bytes = static_cast<std::uint8_t*>(section.buffer);
            for (std::uint32_t i = 0; bytes != nullptr && i < section.size; ++i)
                bytes[i] = static_cast<std::uint8_t>(random());
        }
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        DABplusStreamInfo* info = nullptr;
        const std::int32_t status = DABplusDecoder_DecodeFrame(
            h, p, &frames, pcm.data(), static_cast<std::int32_t>(2 * pcm.size()), &samples, &info);
        p += static_cast<std::ptrdiff_t>(before - frames) * size;
        if (status == kDABplusNeedMoreInput)
            break;
        out.insert(out.end(), pcm.begin(), pcm.begin() + samples);
    }
    DABplusDecoder_Close(&h);
    return out;
}

TEST(AacMemorySections, NothingOfAFrameSurvivesInTheSectionsToTheNext)
{
    struct Stream {
        const char* name;
        int n;
    };
    for (const Stream& s : {Stream{"dabplus-lc-48k-stereo-128", 16}, Stream{"dabplus-sbr-48k-stereo-64", 8},
                            Stream{"dabplus-ps-48k-stereo-40", 5}}) {
        SCOPED_TRACE(s.name);
        const test::Bytes input = test::readFile(test::dataPath(std::string("audio/") + s.name + ".sub"));
        const std::vector<std::int16_t> clean = decode(input, s.n, false);
        ASSERT_GT(clean.size(), 100000u);
        EXPECT_EQ(decode(input, s.n, true), clean);
    }
}

} // namespace
