#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aac_decoder_internal.h"
#include "dabplus/dabplus_decoder.h"
#include "decoder_state.h"
#include "layer2/layer2_decoder.h"
#include "support/files.h"

namespace {

constexpr int kPcmBytes = 51200;

class Handle {
public:
    explicit Handle(int n) { EXPECT_EQ(DABplusDecoder_Open(&h, n), kDABplusOk); }
    ~Handle() { DABplusDecoder_Close(&h); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    std::int32_t decode(const std::uint8_t*& input, std::int32_t& frames, int frameSize)
    {
        const std::int32_t before = frames;
        samples = 0;
        const std::int32_t status =
            DABplusDecoder_DecodeFrame(h, input, &frames, pcm.data(), kPcmBytes, &samples, &info);
        input += (before - frames) * frameSize;
        return status;
    }

    DABplusDecoder* h = nullptr;
    std::vector<std::int16_t> pcm = std::vector<std::int16_t>(kPcmBytes / 2);
    std::int32_t samples = 0;
    DABplusStreamInfo* info = nullptr;
};

TEST(DABplusDecoder, OpensForSubchannelIndicesOneToFortyEight)
{
    DABplusDecoder* h = nullptr;
    EXPECT_EQ(DABplusDecoder_Open(&h, 0), kDABplusBadSubchannelIndex);
    EXPECT_EQ(DABplusDecoder_Open(&h, 49), kDABplusBadSubchannelIndex);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(DABplusDecoder_GetFrameSize(1), 24);
    EXPECT_EQ(DABplusDecoder_GetFrameSize(49), 0);
    ASSERT_EQ(DABplusDecoder_Open(&h, 1), kDABplusOk);
    EXPECT_EQ(DABplusDecoder_Reset(h, 49), kDABplusBadSubchannelIndex);
    EXPECT_EQ(DABplusDecoder_Close(&h), kDABplusOk);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(DABplusDecoder_Close(&h), kDABplusNullHandle);
    std::int16_t pcm[16];
    std::int32_t frames = 0;
    std::int32_t samples = 0;
    DABplusStreamInfo* info = nullptr;
    EXPECT_EQ(DABplusDecoder_DecodeFrame(nullptr, nullptr, &frames, pcm, 16, &samples, &info), kDABplusNullHandle);
}

TEST(DABplusDecoder, ChecksParametersAndThePcmBuffer)
{
    Handle handle(12);
    EXPECT_EQ(DABplusDecoder_SetParam(handle.h, kDABplusParamAacFadeOutTable, 0), kDABplusUnknownParameter);
    EXPECT_EQ(DABplusDecoder_SetParam(handle.h, kDABplusParamLayer2FadeInTable, 0), kDABplusUnknownParameter);
    EXPECT_EQ(DABplusDecoder_SetParam(handle.h, kDABplusParamSurround, 1), kDABplusOk);
    EXPECT_EQ(handle.h->params.surround[0], 1);
    EXPECT_EQ(DABplusDecoder_SetParam(handle.h, kDABplusParamSyncLossThreshold, -5), kDABplusOk);
    EXPECT_EQ(DABplusDecoder_SetParam(nullptr, 0, 0), kDABplusNullHandle);

    // The Layer II library can upmix, so the decoder asks for room for six channels.
    std::int32_t frames = 0;
    std::int32_t samples = 0;
    DABplusStreamInfo* info = nullptr;
    const std::uint8_t input[24 * 12] = {};
    EXPECT_EQ(DABplusDecoder_DecodeFrame(handle.h, input, &frames, handle.pcm.data(), 23039, &samples, &info),
              kDABplusPcmBufferTooSmall);
    EXPECT_EQ(info, handle.h->info);
    EXPECT_EQ(DABplusDecoder_DecodeFrame(handle.h, input, &frames, handle.pcm.data(), 23040, &samples, &info),
              kDABplusNeedMoreInput);

    const std::uint8_t header = 0x60;
    EXPECT_EQ(DABplusDecoder_GetNrAUsPerSuperframe(&header), 3);
    EXPECT_EQ(DABplusDecoder_GetNrAUsPerSuperframe(nullptr), 0);
}

TEST(DABplusDecoder, ListsEveryLibraryItUsesAndChecksTheirCapabilities)
{
    KsvLibInfo records[kKsvLibInfoRecords] = {};
    EXPECT_EQ(DABplusDecoder_GetLibInfo(records), 0);
    // Parser; AAC with SBR, MPEG Surround, transport and tools; Layer II with its own MPEG Surround; then its own.
    std::vector<std::int32_t> modules;
    for (const KsvLibInfo& record : records) {
        if (record.moduleId != 0)
            modules.push_back(record.moduleId);
    }
    KsvLibInfo again[kKsvLibInfoRecords];
    std::copy(std::begin(records), std::end(records), std::begin(again));
    EXPECT_EQ(DABplusDecoder_GetLibInfo(again), -1);
    EXPECT_EQ(modules, (std::vector<std::int32_t>{kKsvModuleDabPlusParser, kKsvModuleSbr, kKsvModuleSurround,
                                                  kKsvModuleTransport, kKsvModuleTools, kKsvModuleAac,
                                                  kKsvModuleSurround, kKsvModuleLayer2, kKsvModuleDabPlusDecoder}));
    const KsvLibInfo& own = records[modules.size() - 1];
    EXPECT_STREQ(own.versionText, "1.7.0");
    EXPECT_EQ(own.flags, 31);

    // The AAC decoder must offer bits 0 and 6, SBR bit 0 or 1 and bit 5; Layer II must not have bit 2.
    EXPECT_EQ(DABplusDecoder_CheckCapabilities(records), 0);
    struct Case {
        std::int32_t module;
        std::int32_t clear;
        std::int32_t set;
        std::int32_t expected;
    };
    for (const Case& c :
         {Case{kKsvModuleAac, 1 << 0, 0, -1}, Case{kKsvModuleAac, 1 << 6, 0, -1}, Case{kKsvModuleSbr, 1 << 5, 0, -1},
          Case{kKsvModuleSbr, 0x3, 0, -1}, Case{kKsvModuleSbr, 0x1, 0, 0}, Case{kKsvModuleSbr, 0x2, 0, 0},
          Case{kKsvModuleLayer2, 0, 1 << 2, -1}}) {
        SCOPED_TRACE(c.module);
        KsvLibInfo changed[kKsvLibInfoRecords];
        std::copy(std::begin(records), std::end(records), std::begin(changed));
        for (KsvLibInfo& record : changed) {
            if (record.moduleId == c.module)
                record.flags = (record.flags & ~c.clear) | c.set;
        }
        EXPECT_EQ(DABplusDecoder_CheckCapabilities(changed), c.expected);
    }
    KsvLibInfo withoutAac[kKsvLibInfoRecords] = {};
    EXPECT_EQ(DABplusParser_GetLibInfo(withoutAac), 0);
    EXPECT_EQ(Layer2Decoder_GetLibInfo(withoutAac), 0);
    EXPECT_EQ(DABplusDecoder_CheckCapabilities(withoutAac), -1);
}

double snrDb(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference, std::size_t skip)
{
    double signal = 0;
    double noise = 0;
    for (std::size_t i = skip; i < std::min(ours.size(), reference.size()); ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        noise += (static_cast<double>(ours[i]) - reference[i]) * (static_cast<double>(ours[i]) - reference[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

TEST(DABplusDecoder, DecodesLayerTwoSubchannelsAndCutsTheScaleFactorCrcFromThePad)
{
    struct Case {
        const char* name;
        int n;
        int crcBytes;
    };
    for (const Case& c :
         {Case{"layer2-48k-joint-128", 16, 4}, Case{"layer2-48k-mono-48", 6, 2}, Case{"layer2-24k-joint-64", 8, 4}}) {
        SCOPED_TRACE(c.name);
        const test::Bytes bytes = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        const int frameSize = 24 * c.n;
        Handle handle(c.n);
        const std::uint8_t* input = bytes.data();
        std::int32_t frames = static_cast<std::int32_t>(bytes.size()) / frameSize;
        std::vector<std::int16_t> pcm;
        int padChecked = 0;
        while (true) {
            const std::uint8_t* unit = input;
            const std::int32_t status = handle.decode(input, frames, frameSize);
            if (status == kDABplusNeedMoreInput)
                break;
            ASSERT_EQ(status, kDABplusOk);
            pcm.insert(pcm.end(), handle.pcm.begin(), handle.pcm.begin() + handle.samples);
            if (handle.info->pad != nullptr && input != unit) {
                // The PAD ends with the frame's two F-PAD bytes, the scale-factor CRC in front of them removed.
                const std::uint8_t* frameEnd = input;
                const int length = handle.info->padLength;
                EXPECT_EQ(handle.info->pad[length - 1], frameEnd[-1]);
                EXPECT_EQ(handle.info->pad[length - 2], frameEnd[-2]);
                if (length >= 3) {
                    EXPECT_EQ(handle.info->pad[length - 3], frameEnd[-3 - c.crcBytes]);
                }
                ++padChecked;
            }
        }
        EXPECT_GT(padChecked, 50);
        EXPECT_EQ(handle.info->mode, kDABplusModeLayer2);
        const std::vector<std::int16_t> reference = test::referencePcm(c.name);
        EXPECT_EQ(pcm.size(), reference.size());
        EXPECT_GE(snrDb(pcm, reference, 96000), 60.0);
    }
}

TEST(DABplusDecoder, TakesOneFrameAtATimeWhileSearchingAndWalksTheAccessUnits)
{
    const test::Bytes bytes = test::readFile(test::dataPath("audio/dabplus-sbr-48k-stereo-64.sub"));
    const int n = 8;
    const int frameSize = 24 * n;
    Handle handle(n);
    const std::uint8_t* input = bytes.data();
    std::int32_t frames = static_cast<std::int32_t>(bytes.size()) / frameSize;
    for (int i = 0; i < 4; ++i) {
        const std::int32_t before = frames;
        EXPECT_EQ(handle.decode(input, frames, frameSize), kDABplusOk);
        EXPECT_EQ(before - frames, 1);
        EXPECT_EQ(handle.samples, 0);
    }
    // The fifth frame completes a superframe of three AUs (SBR at 48 kHz); each call takes one AU.
    for (int au = 1; au <= 3; ++au) {
        const std::int32_t before = frames;
        handle.decode(input, frames, frameSize);
        EXPECT_EQ(before - frames, au == 1 ? 1 : 0);
        const DABplusAUTable* table = nullptr;
        std::int32_t index = 0;
        ASSERT_EQ(DABplusDecoder_GetAUTable(handle.h, &table, &index), kDABplusOk);
        EXPECT_EQ(index, au);
        EXPECT_EQ(table->count, 3);
        EXPECT_GT(table->length[au - 1], 0);
    }
    EXPECT_EQ(handle.info->firecodeOk, 1);
    EXPECT_EQ(handle.info->rsOk, 1);
    EXPECT_EQ(handle.info->synchronised, 1);
    const std::int32_t before = frames;
    handle.decode(input, frames, frameSize);
    EXPECT_EQ(before - frames, 5);
    std::int32_t none = 0;
    EXPECT_EQ(handle.decode(input, none, frameSize), kDABplusOk); // AU 2 of the new superframe
}

TEST(DABplusDecoder, FollowsAChangeFromLayerTwoToDabPlus)
{
    const test::Bytes layer2 = test::readFile(test::dataPath("audio/layer2-48k-joint-128.sub"));
    const test::Bytes dabPlus = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    const int frameSize = 24 * 16;
    Handle handle(16);
    std::int32_t frames = 10;
    const std::uint8_t* input = layer2.data();
    while (handle.decode(input, frames, frameSize) != kDABplusNeedMoreInput) {
    }
    EXPECT_NE(handle.h->layer2, nullptr);
    EXPECT_EQ(DABplusDecoder_Reset(handle.h, 16), kDABplusOk);
    frames = 20;
    input = dabPlus.data();
    int units = 0;
    while (handle.decode(input, frames, frameSize) != kDABplusNeedMoreInput)
        ++units;
    EXPECT_EQ(handle.h->layer2, nullptr);
    EXPECT_EQ(handle.info->mode, kDABplusModeAacLc);
    (void)units;
}

TEST(DABplusDecoder, ReconfiguresItsSubDecodersAcrossStreamChanges)
{
    struct Step {
        const char* name;
        int n;
        std::int32_t mode;
        std::int32_t configurationLength;
    };
    Handle handle(16);
    for (const Step& step : {Step{"dabplus-lc-48k-stereo-128", 16, kDABplusModeAacLc, 2},
                             Step{"dabplus-sbr-48k-stereo-64", 8, kDABplusModeAacSbr, 4},
                             Step{"layer2-48k-joint-128", 16, kDABplusModeLayer2, 0}}) {
        SCOPED_TRACE(step.name);
        if (handle.h->aac != nullptr) {
            // Whatever the AAC decoder was set to, a new configuration brings back the interpolating concealment.
            ASSERT_EQ(AacDecoder_SetParam(handle.h->aac, kAacParamConcealMethod, 0), kAacOk);
            ASSERT_EQ(AacDecoder_GetConcealMethod(&handle.h->aac->conceal), 0);
        }
        ASSERT_EQ(DABplusDecoder_Reset(handle.h, step.n), kDABplusOk);
        const test::Bytes bytes = test::readFile(test::dataPath(std::string("audio/") + step.name + ".sub"));
        const std::uint8_t* input = bytes.data();
        std::int32_t frames = 30;
        int configurations = 0;
        while (handle.decode(input, frames, 24 * step.n) != kDABplusNeedMoreInput)
            configurations += handle.info->configurationChanges;
        EXPECT_EQ(configurations, 1);
        EXPECT_EQ(handle.info->mode, step.mode);
        EXPECT_EQ(handle.info->configurationLength, step.configurationLength);
        if (step.mode != kDABplusModeLayer2) {
            ASSERT_NE(handle.h->aac, nullptr);
            EXPECT_EQ(AacDecoder_GetConcealMethod(&handle.h->aac->conceal), 2);
            EXPECT_EQ(handle.h->aac->delaySwitch, 1);
        }
    }
    EXPECT_EQ(handle.h->aac, nullptr);
}

TEST(DABplusDecoder, KeepsDecodingThroughDamageAndNoise)
{
    test::Bytes bytes = test::readFile(test::dataPath("audio/layer2-48k-stereo-192.sub"));
    const int n = 24;
    const int frameSize = 24 * n;
    std::mt19937 random(11);
    // Frames 40 to 79 damaged, 80 to 99 random, the rest intact.
    for (int f = 40; f < 100; ++f) {
        for (int i = 0; i < (f < 80 ? 8 : frameSize); ++i)
            bytes[static_cast<std::size_t>(f * frameSize) + random() % static_cast<unsigned>(frameSize)] =
                static_cast<std::uint8_t>(random());
    }
    Handle handle(n);
    const std::uint8_t* input = bytes.data();
    std::int32_t frames = static_cast<std::int32_t>(bytes.size()) / frameSize;
    int decodedAfterDamage = 0;
    int calls = 0;
    while (calls++ < 10000) {
        const std::int32_t status = handle.decode(input, frames, frameSize);
        if (status == kDABplusNeedMoreInput)
            break;
        const long position = (input - bytes.data()) / frameSize;
        if (status == kDABplusOk && position > 110 && handle.info->allAusDelivered)
            ++decodedAfterDamage;
    }
    EXPECT_EQ(frames, 0);
    EXPECT_GT(decodedAfterDamage, 80);
}

} // namespace

namespace {

TEST(DABplusDecoder, ConcealsALostLayerTwoFrameAndReplaysStoredParameters)
{
    test::Bytes bytes = test::readFile(test::dataPath("audio/layer2-48k-stereo-192.sub"));
    const int n = 24;
    const int frameSize = 24 * n;
    bytes[static_cast<std::size_t>(50 * frameSize + 1)] ^= 0x06; // frame 50's layer bits: no longer Layer II
    Handle handle(n);
    EXPECT_EQ(DABplusDecoder_SetParam(handle.h, kDABplusParamLayer2FadeOutFrames, 16),
              kDABplusOk); // no Layer II decoder yet to refuse it
    const std::uint8_t* input = bytes.data();
    std::int32_t frames = static_cast<std::int32_t>(bytes.size()) / frameSize;
    std::vector<std::int32_t> statuses;
    std::vector<int> concealed;
    while (true) {
        const std::int32_t status = handle.decode(input, frames, frameSize);
        if (status == kDABplusNeedMoreInput)
            break;
        if (handle.info->unitInfoValid || handle.samples > 0) {
            statuses.push_back(status);
            concealed.push_back(handle.info->concealed);
        }
    }
    ASSERT_EQ(statuses.size(), 200u);
    EXPECT_EQ(statuses[0], kDABplusParameterRejected); // the replay into the new decoder refused the value
    EXPECT_EQ(statuses[50], kDABplusOk);
    EXPECT_GE(concealed[50], 1);
    EXPECT_EQ(concealed[60], 0);
    EXPECT_EQ(DABplusDecoder_SetParam(handle.h, kDABplusParamLayer2FadeOutFrames, 16), kDABplusParameterRejected);
    EXPECT_EQ(DABplusDecoder_SetParam(handle.h, kDABplusParamLayer2FadeOutFrames, 15), kDABplusOk);
}

} // namespace

namespace {

/// Every PCM sample of a sub-channel decoded frame by frame.
std::vector<std::int16_t> decodeWhole(const test::Bytes& bytes, int n)
{
    const int frameSize = 24 * n;
    Handle handle(n);
    const std::uint8_t* input = bytes.data();
    std::int32_t frames = static_cast<std::int32_t>(bytes.size()) / frameSize;
    std::vector<std::int16_t> pcm;
    for (int calls = 0; calls < 10000; ++calls) {
        if (handle.decode(input, frames, frameSize) == kDABplusNeedMoreInput)
            break;
        pcm.insert(pcm.end(), handle.pcm.begin(), handle.pcm.begin() + handle.samples);
    }
    return pcm;
}

TEST(DABplusDecoder, KeepsTheTimingOfALayerTwoStreamThroughARunOfDamagedFrames)
{
    struct Case {
        const char* name;
        int n;
        int channels;
        int logicalPerFrame; // 2 at 24 kHz: a Layer II frame fills two logical frames
        int damagedFrames;
    };
    // Up to four damaged frames the parser keeps its sync; from five on it searches for the stream again.
    const Case cases[] = {
        {"layer2-48k-joint-128", 16, 2, 1, 4}, {"layer2-48k-joint-128", 16, 2, 1, 5},
        {"layer2-48k-joint-128", 16, 2, 1, 9}, {"layer2-48k-mono-48", 6, 1, 1, 40},
        {"layer2-24k-joint-64", 8, 2, 2, 5},   {"layer2-24k-joint-64", 8, 2, 2, 12},
    };
    constexpr int kFirstDamaged = 40;
    constexpr int kSettleFrames = 12; // resynchronisation, scale-factor check and fade-in
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", damaged frames: " + std::to_string(c.damagedFrames));
        const test::Bytes clean = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        test::Bytes damaged = clean;
        const std::size_t frameBytes = static_cast<std::size_t>(24 * c.n * c.logicalPerFrame);
        for (int f = kFirstDamaged; f < kFirstDamaged + c.damagedFrames; ++f)
            damaged[static_cast<std::size_t>(f) * frameBytes] = 0; // the sync word is gone
        const std::vector<std::int16_t> reference = decodeWhole(clean, c.n);
        const std::vector<std::int16_t> pcm = decodeWhole(damaged, c.n);

        // Every frame period gives a frame, so everything after the damage plays at its own time.
        const std::size_t frameSamples = static_cast<std::size_t>(1152 * c.channels);
        ASSERT_EQ(reference.size(), clean.size() / frameBytes * frameSamples);
        ASSERT_EQ(pcm.size(), reference.size());
        const std::size_t damageStart = kFirstDamaged * frameSamples;
        const std::size_t settled = (kFirstDamaged + c.damagedFrames + kSettleFrames) * frameSamples;
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(damageStart), reference.begin()));
        EXPECT_TRUE(std::equal(pcm.begin() + static_cast<std::ptrdiff_t>(settled), pcm.end(),
                               reference.begin() + static_cast<std::ptrdiff_t>(settled)));
    }
}

} // namespace
