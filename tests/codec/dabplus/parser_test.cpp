#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "parser.h"
#include "support/files.h"

namespace {

struct Stream {
    std::string name;
    int n;
    int accessUnits;
    bool dabPlus;
    std::string headerByte;
    std::string audioConfig;
};

std::vector<Stream> streams()
{
    const test::Bytes text = test::readFile(test::dataPath("audio/index.json"));
    const auto index = nlohmann::json::parse(text.begin(), text.end());
    std::vector<Stream> result;
    for (const auto& entry : index) {
        Stream s;
        s.name = entry["file"].get<std::string>();
        s.n = entry["bitrate"].get<int>() / 8;
        s.dabPlus = s.name.rfind("dabplus", 0) == 0;
        s.accessUnits = s.dabPlus ? entry["access_units"].get<int>() : 0;
        if (s.dabPlus) {
            s.headerByte = entry["superframe_header"].get<std::string>();
            s.audioConfig = entry["audio_specific_config"].get<std::string>();
        }
        result.push_back(s);
    }
    return result;
}

struct ParseCount {
    int units = 0;
    int goodAus = 0;
    int lostAus = 0;
    int layer2Frames = 0;
    int badFrames = 0;
    int firstSyncFrame = -1;
    std::string config;
};

class ParserRun {
public:
    explicit ParserRun(int n)
    {
        DABplusParser_Open(&parser, n);
        frameSize = 24 * n;
    }
    ~ParserRun() { DABplusParser_Close(&parser); }
    ParserRun(const ParserRun&) = delete;
    ParserRun& operator=(const ParserRun&) = delete;

    // Runs the parser over the bytes as the decoder does, one call per unit, until it asks for more.
    ParseCount run(const test::Bytes& bytes)
    {
        ParseCount count;
        const std::uint8_t* p = bytes.data();
        int frames = static_cast<int>(bytes.size()) / frameSize;
        const int total = frames;
        while (true) {
            const int before = frames;
            if (DABplusParser_Parse(parser, p, &frames, &table) == kDABplusParserNeedFrames)
                break;
            p += (before - frames) * frameSize;
            if (count.firstSyncFrame < 0 && table.count > 1)
                count.firstSyncFrame = total - frames - 5;
            if (table.count == 1) {
                ++count.layer2Frames;
                count.badFrames += table.length[0] == 0 ? 1 : 0;
            } else if (table.count > 1) {
                ++count.units;
                for (int i = 0; i < table.count; ++i)
                    (table.length[i] > 0 ? count.goodAus : count.lostAus) += 1;
            }
        }
        std::uint8_t config[32];
        std::uint8_t surround = 0xFF;
        const int length = DABplusParser_BuildAudioConfig(parser, config, &surround);
        for (int i = 0; i < length; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", config[i]);
            count.config += hex;
        }
        return count;
    }

    DABplusParser* parser = nullptr;
    DABplusAUTable table{};
    int frameSize = 0;
};

// Five wrong bytes in every Reed-Solomon codeword of every superframe; the index of the first superframe
// whose header (bytes 0 to 10) was left intact.
int damageCodewords(test::Bytes& bytes, int n, std::mt19937& random)
{
    const int superframe = 120 * n;
    std::uniform_int_distribution<int> value(1, 255);
    int firstCleanHeader = -1;
    int index = 0;
    for (std::size_t start = 0; start + static_cast<std::size_t>(superframe) <= bytes.size();
         start += static_cast<std::size_t>(superframe), ++index) {
        bool headerHit = false;
        for (int j = 0; j < n; ++j) {
            std::vector<int> rows(120);
            for (int i = 0; i < 120; ++i)
                rows[static_cast<std::size_t>(i)] = i;
            std::shuffle(rows.begin(), rows.end(), random);
            for (int e = 0; e < 5; ++e) {
                const int offset = j + rows[static_cast<std::size_t>(e)] * n;
                bytes[start + static_cast<std::size_t>(offset)] ^= static_cast<std::uint8_t>(value(random));
                headerHit = headerHit || offset < 11;
            }
        }
        if (!headerHit && firstCleanHeader < 0)
            firstCleanHeader = index;
    }
    return firstCleanHeader;
}

TEST(Parser, SplitsEveryStreamIntoItsAccessUnitsOrFrames)
{
    for (const Stream& s : streams()) {
        SCOPED_TRACE(s.name);
        const test::Bytes bytes = test::readFile(test::dataPath("audio/" + s.name));
        ParserRun run(s.n);
        const ParseCount count = run.run(bytes);
        if (s.dabPlus) {
            EXPECT_EQ(count.firstSyncFrame, 0);
            EXPECT_EQ(count.goodAus, s.accessUnits);
            EXPECT_EQ(count.lostAus, 0);
            EXPECT_EQ(count.config, s.audioConfig);
            EXPECT_EQ(DABplusParser_GetSampleRate(run.parser), s.name.find("32k") != std::string::npos ? 32000 : 48000);
            EXPECT_EQ(run.parser->headerByte, std::stoi(s.headerByte, nullptr, 16));
        } else {
            const bool lsf = s.name.find("24k") != std::string::npos;
            EXPECT_EQ(count.layer2Frames, lsf ? 100 : 200);
            EXPECT_EQ(count.badFrames, 0);
            EXPECT_EQ(DABplusParser_GetSampleRate(run.parser), lsf ? 24000 : 48000);
        }
    }
}

TEST(Parser, CorrectsFiveWrongBytesInEveryCodeword)
{
    // While searching only a header that is clean as received is taken; once in sync every superframe is
    // corrected, its header included.
    std::mt19937 random(77);
    for (const Stream& s : streams()) {
        if (!s.dabPlus)
            continue;
        SCOPED_TRACE(s.name);
        test::Bytes bytes = test::readFile(test::dataPath("audio/" + s.name));
        const int firstClean = damageCodewords(bytes, s.n, random);
        ASSERT_GE(firstClean, 0);
        ParserRun run(s.n);
        const ParseCount count = run.run(bytes);
        const int perSuperframe = DABplusParser_AuCount(std::stoi(s.headerByte, nullptr, 16));
        EXPECT_EQ(count.firstSyncFrame, 5 * firstClean);
        EXPECT_EQ(count.goodAus, s.accessUnits - firstClean * perSuperframe);
        EXPECT_EQ(count.lostAus, 0);
    }
}

TEST(Parser, TakesNoHeaderWithABitErrorWhileSearchingButCorrectsItOnceInSync)
{
    const Stream s = streams()[0];
    ASSERT_TRUE(s.dabPlus);
    const test::Bytes clean = test::readFile(test::dataPath("audio/" + s.name));
    const int superframe = 120 * s.n;
    const int perSuperframe = DABplusParser_AuCount(std::stoi(s.headerByte, nullptr, 16));
    for (const int bit : {0, 13, 23, 40, 87}) { // Fire code, header byte, AU start table
        SCOPED_TRACE(bit);
        test::Bytes bytes = clean;
        const auto flip = static_cast<std::uint8_t>(0x80 >> (bit % 8));
        bytes[static_cast<std::size_t>(bit / 8)] ^= flip;
        bytes[static_cast<std::size_t>(3 * superframe + bit / 8)] ^= flip;
        ParserRun run(s.n);
        const ParseCount count = run.run(bytes);
        EXPECT_EQ(count.firstSyncFrame, 5);
        EXPECT_EQ(count.goodAus, s.accessUnits - perSuperframe);
        EXPECT_EQ(count.lostAus, 0);
    }
}

TEST(Parser, NeverSynchronisesOnZerosOrNoise)
{
    for (int n : {4, 8, 16, 24}) {
        test::Bytes zeros(static_cast<std::size_t>(24 * n * 40), 0);
        ParserRun run(n);
        EXPECT_EQ(run.run(zeros).firstSyncFrame, -1);
        test::Bytes noise(zeros.size());
        std::mt19937 random(static_cast<unsigned>(n));
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(random());
        EXPECT_EQ(run.run(noise).units, 0);
    }
}

TEST(Parser, DropsTheSyncAfterTheThresholdOfBadSuperframes)
{
    const std::string name = "dabplus-lc-48k-stereo-128.sub";
    const test::Bytes original = test::readFile(test::dataPath("audio/" + name));
    const int n = 16;
    const std::size_t superframe = 120 * n;
    struct Case {
        std::vector<int> bad; // superframes replaced by noise
        bool lost;            // sync dropped afterwards (the next superframe is found again by searching)
    };
    for (const Case& c : {Case{{2, 3, 4}, false}, Case{{2, 3, 4, 5}, true}, Case{{2, 3, 5, 6, 7}, false}}) {
        test::Bytes bytes = original;
        std::mt19937 random(5);
        for (int index : c.bad) {
            for (std::size_t i = 0; i < superframe; ++i)
                bytes[static_cast<std::size_t>(index) * superframe + i] = static_cast<std::uint8_t>(random());
        }
        bytes.resize(superframe * 10);
        ParserRun run(n);
        const std::uint8_t* p = bytes.data();
        int frames = static_cast<int>(bytes.size()) / run.frameSize;
        bool synchronised = false;
        bool dropped = false;
        while (DABplusParser_Parse(run.parser, p, &frames, &run.table) != kDABplusParserNeedFrames) {
            p = bytes.data() +
                (bytes.size() / static_cast<std::size_t>(run.frameSize) - static_cast<std::size_t>(frames)) *
                    static_cast<std::size_t>(run.frameSize);
            const bool now = DABplusParser_GetHeaderInfo(run.parser)->synchronised != 0;
            dropped = dropped || (synchronised && !now);
            synchronised = now;
        }
        EXPECT_EQ(dropped, c.lost);
    }
}

TEST(Parser, HasTheSubchannelLimits)
{
    DABplusParser* parser = nullptr;
    EXPECT_EQ(DABplusParser_Open(&parser, 0), kDABplusParserBadIndex);
    EXPECT_EQ(DABplusParser_Open(&parser, 49), kDABplusParserBadIndex);
    EXPECT_EQ(parser, nullptr);
    ASSERT_EQ(DABplusParser_Open(&parser, 48), kDABplusParserOk);
    EXPECT_EQ(DABplusParser_Reset(parser, 49), kDABplusParserBadIndex);
    // No superframe fits the buffer above n = 24, so noise is searched through safely.
    test::Bytes noise(24 * 48 * 12);
    std::mt19937 random(9);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    DABplusAUTable table{};
    int frames = 12;
    while (DABplusParser_Parse(parser, noise.data() + (12 - frames) * 24 * 48, &frames, &table) == kDABplusParserOk) {
    }
    EXPECT_EQ(frames, 0);
    DABplusParser_Close(&parser);
    EXPECT_EQ(parser, nullptr);
}

} // namespace

namespace {

TEST(Parser, FindsTheNextSuperframeWhenTheInputStartsInsideOne)
{
    const test::Bytes whole = test::readFile(test::dataPath("audio/dabplus-lc-48k-stereo-128.sub"));
    const int n = 16;
    for (int skip : {1, 2, 4}) {
        const test::Bytes bytes(whole.begin() + skip * 24 * n, whole.end());
        ParserRun run(n);
        const ParseCount count = run.run(bytes);
        EXPECT_EQ(count.firstSyncFrame, 5 - skip) << skip;
        EXPECT_EQ(count.goodAus, 240 - 6) << skip;
        EXPECT_EQ(count.lostAus, 0) << skip;
    }
}

} // namespace
