#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/settings/settings.h"
#include "dabplus/dabplus_decoder.h"
#include "frame_writer.h"
#include "services/audio/dab_audio_decoder.h"
#include "support/files.h"
#include "support/sandbox.h"

using ZTV::AudioFrame;
using ZTV::DabAudioDecoder;

namespace {

struct Collect : DabAudioDecoder::Listener {
    bool raw = false;
    std::vector<std::int16_t> pcm;
    QByteArray rawBytes_;
    int configurationChanges = 0;

    bool recordsRaw() const override { return raw; }
    void rawBytes(const QByteArray& bytes) override { rawBytes_ += bytes; }
    bool frameDecoded(const AudioFrame& frame, bool changed) override
    {
        configurationChanges += changed ? 1 : 0;
        pcm.insert(pcm.end(), frame.samples.begin(), frame.samples.begin() + frame.sampleCount);
        return true;
    }
};

// The whole sub-channel decoded in one go, straight through the library.
std::vector<std::int16_t> straightDecode(const test::Bytes& input, int n)
{
    DABplusDecoder* decoder = nullptr;
    EXPECT_EQ(DABplusDecoder_Open(&decoder, n), 0);
    DABplusDecoder_SetParam(decoder, kDABplusParamSurround, 0);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> pcm(25600);
    const int frameSize = DABplusDecoder_GetFrameSize(n);
    std::int32_t frames = static_cast<std::int32_t>(input.size()) / frameSize;
    const std::uint8_t* at = input.data();
    for (int call = 0; call < 16 * 200 + 64; ++call) {
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        DABplusStreamInfo* info = nullptr;
        const std::int32_t status =
            DABplusDecoder_DecodeFrame(decoder, at, &frames, pcm.data(), 51200, &samples, &info);
        at += static_cast<std::ptrdiff_t>(before - frames) * frameSize;
        if (status == 1)
            break;
        out.insert(out.end(), pcm.begin(), pcm.begin() + samples);
    }
    DABplusDecoder_Close(&decoder);
    return out;
}

nlohmann::json streamIndex(const std::string& file)
{
    std::ifstream in(test::dataPath("audio/index.json"));
    const nlohmann::json index = nlohmann::json::parse(in);
    for (const auto& entry : index) {
        if (entry["file"] == file)
            return entry;
    }
    return {};
}

class DabAudioDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ZTV::Settings::instance(); }
    void TearDown() override { ZTV::Settings::destroyInstance(); }

    test::Sandbox sandbox_;
    QRecursiveMutex mutex_;
};

} // namespace

TEST_F(DabAudioDecoderTest, PacketsOfOneFrameDecodeLikeTheWholeStream)
{
    struct Case {
        const char* name;
        int kbps;
        int packetFrames;
    };
    const Case cases[] = {
        {"dabplus-lc-48k-stereo-128", 128, 1}, {"dabplus-lc-32k-mono-64", 64, 3},   {"layer2-48k-stereo-192", 192, 1},
        {"layer2-24k-joint-64", 64, 2},        {"dabplus-ps-48k-stereo-40", 40, 7},
    };
    for (const Case& c : cases) {
        const test::Bytes input = test::readFile(test::dataPath(std::string("audio/") + c.name + ".sub"));
        const int n = c.kbps / 8;
        DabAudioDecoder decoder(mutex_);
        ASSERT_TRUE(decoder.openDecoder(n, false, true, -1)) << c.name;
        Collect sink;
        const int packet = c.packetFrames * 24 * n;
        for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(packet)) {
            const int length = static_cast<int>(std::min<std::size_t>(packet, input.size() - at));
            ASSERT_TRUE(decoder.decodePacket(input.data() + at, length, sink));
        }
        const std::vector<std::int16_t> expected = straightDecode(input, n);
        ASSERT_FALSE(expected.empty()) << c.name;
        ASSERT_EQ(sink.pcm.size(), expected.size()) << c.name;
        EXPECT_TRUE(sink.pcm == expected) << c.name;
        EXPECT_EQ(sink.configurationChanges, 1) << c.name;
        decoder.codecDescription();
        EXPECT_EQ(decoder.stream().audioType, c.name[0] == 'l' ? int{ZTV::AudioDabClassic} : int{ZTV::AudioDabPlus})
            << c.name;
    }
}

TEST_F(DabAudioDecoderTest, NoiseInPacketsLongerThanAFrameNeverFillsTheBuffer)
{
    const int frame = 24 * 16;
    test::Bytes noise;
    for (int i = 0; i < 3 * frame; ++i)
        noise.push_back(static_cast<std::uint8_t>((i * 7919) >> 3));
    DabAudioDecoder decoder(mutex_);
    ASSERT_TRUE(decoder.openDecoder(16, false, true, -1));
    Collect sink;
    int most = 0;
    for (int p = 0; p < 400; ++p) {
        ASSERT_TRUE(decoder.decodePacket(noise.data(), 3 * frame, sink));
        most = std::max(most, decoder.bufferedBytes());
    }
    EXPECT_FALSE(decoder.isSynced());
    EXPECT_GT(most, 200 * frame);
    EXPECT_LE(most, 253 * frame);
    EXPECT_EQ(decoder.bytesThrownAway() + decoder.bufferedBytes(), 400 * 3 * frame);
}

TEST_F(DabAudioDecoderTest, TheSearchDropsAtMostOneLogicalFramePerPacket)
{
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    const int frame = 24 * 16;
    test::Bytes stream;
    for (int i = 0; i < 40 * frame; ++i)
        stream.push_back(static_cast<std::uint8_t>((i * 7919) >> 3));
    stream.insert(stream.end(), input.begin(), input.end());

    DabAudioDecoder decoder(mutex_);
    ASSERT_TRUE(decoder.openDecoder(16, false, true, -1));
    Collect sink;
    // Five frames are only held; a large packet drops one frame of its noise, not all of it.
    ASSERT_TRUE(decoder.decodePacket(stream.data(), 5 * frame, sink));
    EXPECT_EQ(decoder.bytesThrownAway(), 0);
    ASSERT_TRUE(decoder.decodePacket(stream.data() + 5 * frame, 41 * frame, sink));
    EXPECT_FALSE(decoder.isSynced());
    EXPECT_EQ(decoder.bytesThrownAway(), frame);
    EXPECT_EQ(decoder.bufferedBytes(), 45 * frame);
    // Then one frame a packet, until the stream's first superframe leads the buffer after 39 more packets.
    for (int p = 0; p < 39; ++p) {
        ASSERT_FALSE(decoder.isSynced()) << p;
        ASSERT_TRUE(decoder.decodePacket(stream.data() + (46 + p) * frame, frame, sink));
    }
    EXPECT_EQ(decoder.bytesThrownAway(), 40 * frame);
    ASSERT_TRUE(decoder.decodePacket(stream.data() + 85 * frame, static_cast<int>(stream.size()) - 85 * frame, sink));
    EXPECT_TRUE(decoder.isSynced());
    EXPECT_EQ(decoder.bytesThrownAway(), 40 * frame);
    EXPECT_EQ(sink.pcm.size(), straightDecode(input, 16).size());
}

TEST_F(DabAudioDecoderTest, SyncIsLostAfterTwoSecondsWithoutAFrame)
{
    qint64 now = 0;
    DabAudioDecoder decoder(mutex_, [&now] { return now; });
    ASSERT_TRUE(decoder.openDecoder(16, false, true, -1));
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    Collect sink;
    ASSERT_TRUE(decoder.decodePacket(input.data(), 24 * 16 * 10, sink));
    ASSERT_TRUE(decoder.isSynced());
    const test::Bytes zeros(24 * 16, 0);
    now = 2001;
    decoder.decodePacket(zeros.data(), static_cast<int>(zeros.size()), sink);
    EXPECT_FALSE(decoder.isSynced());
    EXPECT_EQ(decoder.bytesThrownAway(), 0);
}

TEST_F(DabAudioDecoderTest, AServiceSelectedAgainSynchronisesAfresh)
{
    // Played, stopped while another station plays for three seconds, played again: the decoder starts anew
    // with the bytes of the new play, whichever half of a 48 ms frame (24 kHz) the first packet holds.
    const test::Bytes input = test::readFile(test::dataPath("audio/layer2-24k-joint-64.sub"));
    const int n = 8;
    const int frame = 24 * n;
    for (const int resume : {100, 101}) {
        SCOPED_TRACE(resume);
        qint64 now = 0;
        DabAudioDecoder decoder(mutex_, [&now] { return now; });
        ASSERT_TRUE(decoder.openDecoder(n, false, false, -1));
        Collect before;
        decoder.resetDecoder();
        for (int f = 0; f < 40; ++f, now += 24)
            decoder.decodePacket(input.data() + f * frame, frame, before);
        ASSERT_FALSE(before.pcm.empty());
        decoder.resetDecoder();
        now += 3000;
        decoder.resetDecoder();
        Collect again;
        again.raw = true;
        for (int f = resume; f < 200; ++f, now += 24)
            decoder.decodePacket(input.data() + f * frame, frame, again);
        const test::Bytes rest(input.begin() + resume * frame, input.end());
        EXPECT_EQ(again.configurationChanges, 1);
        EXPECT_TRUE(again.pcm == straightDecode(rest, n));
        // What the decoder took begins at a frame's header.
        ASSERT_GE(again.rawBytes_.size(), 4);
        EXPECT_EQ(static_cast<std::uint8_t>(again.rawBytes_[0]), 0xFF);
    }
}

TEST_F(DabAudioDecoderTest, RawRecordingGetsEveryConsumedByte)
{
    test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    const int superframe = 5 * 24 * 16;
    // Ruin the third superframe beyond repair: the decoder takes it and fails.
    for (int i = 0; i < superframe / 2; ++i)
        input[static_cast<std::size_t>(2 * superframe + 11 + i)] ^= 0xA5;
    DabAudioDecoder decoder(mutex_);
    ASSERT_TRUE(decoder.openDecoder(16, false, true, -1));
    Collect sink;
    sink.raw = true;
    for (std::size_t at = 0; at < input.size(); at += 24 * 16)
        decoder.decodePacket(input.data() + at, 24 * 16, sink);
    ASSERT_EQ(static_cast<std::size_t>(sink.rawBytes_.size()) + decoder.bufferedBytes(), input.size());
    EXPECT_TRUE(std::equal(sink.rawBytes_.begin(), sink.rawBytes_.end(), reinterpret_cast<const char*>(input.data())));
}

TEST_F(DabAudioDecoderTest, OpeningTwiceKeepsTheDecoderAndClosingForgetsTheStream)
{
    DabAudioDecoder decoder(mutex_);
    ASSERT_TRUE(decoder.openDecoder(16, false, true, -1));
    const test::Bytes input = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    Collect sink;
    decoder.decodePacket(input.data(), 24 * 16 * 10, sink);
    DABplusDecoder* handle = decoder.handle();
    EXPECT_TRUE(decoder.openDecoder(16, false, true, -1));
    EXPECT_EQ(decoder.handle(), handle);
    EXPECT_TRUE(decoder.closeDecoder());
    EXPECT_EQ(decoder.streamInfo(), nullptr);
    EXPECT_EQ(decoder.bufferedBytes(), 0);
    EXPECT_FALSE(decoder.openDecoder(0, false, true, -1));
    EXPECT_EQ(decoder.inputFrameSize(), 0);
    EXPECT_TRUE(decoder.decodePacket(input.data(), 100, sink));
}

TEST_F(DabAudioDecoderTest, ALayer2ServiceWhoseSurroundDataStopsLeavesTheSixChannels)
{
    // 48 kHz Layer II at 192 kbit/s: side information in the first 30 frames, none in the next 30.
    const int n = 24;
    const std::vector<std::uint8_t> input = l2test::surroundNoiseStream(60, 30);
    DabAudioDecoder decoder(mutex_);
    ASSERT_TRUE(decoder.openDecoder(n, true, false, -1));
    ASSERT_TRUE(decoder.surroundActive());
    Collect sink;
    const int frame = 24 * n;
    for (int f = 0; f < 20; ++f)
        ASSERT_TRUE(decoder.decodePacket(input.data() + f * frame, frame, sink));
    EXPECT_TRUE(decoder.surroundActive());
    EXPECT_EQ(decoder.stream().numChannels, 6);
    for (int f = 20; f < 60; ++f)
        ASSERT_TRUE(decoder.decodePacket(input.data() + f * frame, frame, sink));
    EXPECT_FALSE(decoder.surroundActive());
    EXPECT_EQ(decoder.stream().numChannels, 2);
}

TEST(DabDecoderErrorText, KnownAndUnknownCodes)
{
    EXPECT_STREQ(DabAudioDecoder::dabDecoderErrorText(0), "everything ok");
    EXPECT_STREQ(DabAudioDecoder::dabDecoderErrorText(0x2002), "The handle provided is not validi decoder handle.");
    EXPECT_STREQ(DabAudioDecoder::dabDecoderErrorText(0x2008),
                 "Error condition is of unknown reason or from a third party module.");
}

TEST_F(DabAudioDecoderTest, DynamicLabelsAndDlPlusOfTheDemoStreams)
{
    for (const char* name : {"dabplus-lc-48k-stereo-128", "layer2-48k-stereo-192", "dabplus-sbr-48k-stereo-64"}) {
        const nlohmann::json entry = streamIndex(std::string(name) + ".sub");
        ASSERT_FALSE(entry.is_null()) << name;
        const int n = entry["bitrate"].get<int>() / 8;
        const test::Bytes input = test::readFile(test::dataPath(std::string("audio/") + name + ".sub"));
        DabAudioDecoder decoder(mutex_);
        QStringList labels;
        QStringList nowPlaying;
        decoder.pad().setCallbacks(
            [&](const QString& label) { labels << label; },
            [&](const QString& artist, const QString& title) { nowPlaying << artist + QStringLiteral(" / ") + title; });
        ASSERT_TRUE(decoder.openDecoder(n, false, true, -1));
        Collect sink;
        for (int loop = 0; loop < 2; ++loop) {
            for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(24 * n))
                decoder.decodePacket(input.data() + at, 24 * n, sink);
        }
        for (const auto& label : entry["dynamic_labels"]) {
            const QString text = QString::fromStdString(label["text"].get<std::string>());
            EXPECT_TRUE(labels.contains(text)) << name << ": " << text.toStdString();
            if (!label.contains("dl_plus"))
                continue;
            QString artist;
            QString title;
            for (const auto& tag : label["dl_plus"]["tags"]) {
                const QString tagText = QString::fromStdString(tag["text"].get<std::string>());
                if (tag["content_type"] == 4)
                    artist = tagText;
                if (tag["content_type"] == 1)
                    title = tagText;
            }
            EXPECT_TRUE(nowPlaying.contains(artist + QStringLiteral(" / ") + title))
                << name << ": " << nowPlaying.join(QStringLiteral("|")).toStdString();
        }
        const QString json = decoder.pad().dlPlusInfo().toString();
        const auto& labelsOfStream = entry["dynamic_labels"];
        if (std::any_of(labelsOfStream.begin(), labelsOfStream.end(),
                        [](const nlohmann::json& label) { return label.contains("dl_plus"); })) {
            EXPECT_TRUE(json.contains(QStringLiteral("\"Artist\""))) << name << json.toStdString();
        }
    }
}
