// Packet-mode data groups and MOT objects of the demo recording 11D against their ground truth.

#include "dabdecoder/crc.h"
#include "dabdecoder/mot_decoder.h"
#include "dabdecoder/packet_decoder.h"
#include "support/eti.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

/// Feeds a packet sub-channel frame by frame, carrying partial packets over as a receiver does.
class PacketFeed {
public:
    explicit PacketFeed(bool fec) : fec_(fec), decoder_(DABPM_Create()) {}
    ~PacketFeed() { DABPM_Free(decoder_); }

    using Sink = std::function<void(const Bytes&)>;

    void open(std::uint16_t address, Sink sink)
    {
        sinks_.push_back(std::make_unique<Entry>(Entry{std::move(sink), Bytes(32708)}));
        Entry& e = *sinks_.back();
        ASSERT_EQ(DABPM_OpenAddress(e.buffer.data(), static_cast<std::uint32_t>(e.buffer.size()), &PacketFeed::call, &e,
                                    address, fec_ ? 1 : 0, 1, decoder_),
                  0);
    }

    void feed(std::span<const std::uint8_t> frame)
    {
        pending_.insert(pending_.end(), frame.begin(), frame.end());
        auto length = static_cast<std::uint32_t>(pending_.size());
        DABPM_Process(pending_.data(), &length, decoder_);
        pending_.erase(pending_.begin(), pending_.end() - length);
    }

    DabPmStatistics statistics() const
    {
        DabPmStatistics s{};
        DABPM_GetStatistics(decoder_, &s);
        return s;
    }

private:
    struct Entry {
        Sink sink;
        Bytes buffer;
    };

    static int call(const std::uint8_t* data, std::uint32_t size, void* user)
    {
        static_cast<Entry*>(user)->sink(Bytes(data, data + size));
        return 0;
    }

    bool fec_;
    DabPacketDecoder* decoder_;
    std::vector<std::unique_ptr<Entry>> sinks_;
    Bytes pending_;
};

std::string contentName(const DABMOT_WLD_Header& h)
{
    return std::string(reinterpret_cast<const char*>(h.contentName), h.contentNameLength);
}

Bytes expectedFile(const Json& file)
{
    return test::readFile(test::dataPath("ensembles/" + file["file"].get<std::string>()));
}

class Ensemble11D : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        recording = new test::eti::Recording(test::binPath("ensembles/11D.eti"));
        truth = new Json(Json::parse(std::ifstream(test::dataPath("ensembles/11D.json"))));
    }
    static void TearDownTestSuite()
    {
        delete recording;
        delete truth;
    }

    static const Json& component(const std::string& sid)
    {
        for (const auto& s : (*truth)["services"])
            if (s["sid"] == sid)
                return s["components"][0];
        throw std::runtime_error("no service " + sid);
    }

    /// Plays the sub-channel loops times over.
    static void play(PacketFeed& feed, int subChId, int loops)
    {
        for (int loop = 0; loop < loops; ++loop)
            for (std::size_t i = 0; i < recording->size(); ++i)
                feed.feed(recording->frame(i)->subChannel(subChId));
    }

    static test::eti::Recording* recording;
    static Json* truth;
};

test::eti::Recording* Ensemble11D::recording = nullptr;
Json* Ensemble11D::truth = nullptr;

struct Objects {
    std::map<std::string, Bytes> byName;
    std::map<std::string, int> count;
};

int collectObject(const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header, void* user)
{
    auto& objects = *static_cast<Objects*>(user);
    if (header == nullptr)
        return 0;
    const std::string name = contentName(*header);
    objects.byName[name] = Bytes(data, data + size);
    ++objects.count[name];
    return 0;
}

TEST_F(Ensemble11D, SlideshowInHeaderModeArrivesByteForByte)
{
    const Json& c = component("0xE1C00D01");
    Bytes buffer(512000);
    DABMOT_WLD_Ctx* mot = DABMOT_WLD_Create();
    Objects objects;
    ASSERT_EQ(DABMOT_WLD_Init(buffer.data(), static_cast<std::uint32_t>(buffer.size()), collectObject, &objects,
                              kDabMotHeaderMode, mot),
              0);
    int crcFailures = 0;
    PacketFeed feed(false);
    feed.open(c["packet_address"], [&](const Bytes& group) {
        const int status = DABMOT_WLD_process(group.data(), static_cast<std::uint32_t>(group.size()), mot);
        crcFailures += status == kDabMotCrcError;
    });
    play(feed, c["subchannel"], 2);
    DABMOT_WLD_Close(mot);

    EXPECT_EQ(crcFailures, 0);
    EXPECT_EQ(feed.statistics().badPackets, 0u);
    for (const auto& slide : c["slides"]) {
        ASSERT_TRUE(objects.byName.count(slide["content_name"])) << slide["content_name"];
        EXPECT_EQ(objects.byName[slide["content_name"]], expectedFile(slide)) << slide["content_name"];
    }
}

struct Website {
    DABMOT_WLD_Ctx* mot = nullptr;
    std::map<std::uint16_t, Bytes> buffers;
    Objects objects;
    int directories = 0;
};

int websiteCallback(const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header, void* user)
{
    auto& site = *static_cast<Website*>(user);
    if (header != nullptr)
        return collectObject(data, size, header, &site.objects);
    ++site.directories;
    DABMOT_WLD_Dir* dir = DABMOT_WLD_GetDirectory(site.mot);
    EXPECT_NE(dir, nullptr);
    EXPECT_EQ(dir->directorySize, size);
    for (std::uint16_t i = 0; i < dir->numberOfObjects; ++i) {
        DABMOT_WLD_Header entry;
        EXPECT_EQ(DABMOT_WLD_GetDirectoryEntry(&entry, site.mot, i), 0);
        Bytes& body = site.buffers[entry.transportId];
        body.assign(entry.bodySize, 0);
        EXPECT_EQ(DABMOT_WLD_RequestObject(body.data(), entry.bodySize, entry.transportId, site.mot), 0);
    }
    return 0;
}

TEST_F(Ensemble11D, BroadcastWebsiteInDirectoryModeArrivesByteForByte)
{
    const Json& c = component("0xE1C00D02");
    Bytes directory(65536);
    Website site;
    site.mot = DABMOT_WLD_Create();
    ASSERT_EQ(DABMOT_WLD_Init(directory.data(), static_cast<std::uint32_t>(directory.size()), websiteCallback, &site,
                              kDabMotDirectoryMode, site.mot),
              0);
    PacketFeed feed(false);
    feed.open(c["packet_address"], [&](const Bytes& group) {
        DABMOT_WLD_process(group.data(), static_cast<std::uint32_t>(group.size()), site.mot);
    });
    play(feed, c["subchannel"], 2);

    EXPECT_EQ(site.directories, 1);
    DABMOT_WLD_Dir* dir = DABMOT_WLD_GetDirectory(site.mot);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->transportId, c["directory"]["transport_id"]);
    std::uint32_t length = 0;
    const std::uint8_t* index = DABMOT_WLD_FindDirectoryParam(dir, kMotDirectoryIndex, &length);
    ASSERT_NE(index, nullptr);
    ASSERT_GE(length, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(index + 1), length - 1), c["directory"]["index"]);

    for (const auto& file : c["files"]) {
        const std::string name = file["content_name"];
        ASSERT_TRUE(site.objects.byName.count(name)) << name;
        Bytes body = site.objects.byName[name];
        if (file["gzip"].get<bool>()) {
            std::uint32_t size = 0;
            ASSERT_EQ(DABMOT_WLD_GetUncompressedSize(body.data(), static_cast<std::uint32_t>(body.size()), &size), 0);
            Bytes plain(size);
            ASSERT_EQ(DABMOT_WLD_Uncompress(plain.data(), &size, body.data(), static_cast<std::uint32_t>(body.size())),
                      0);
            plain.resize(size);
            body = plain;
        }
        EXPECT_EQ(body, expectedFile(file)) << name;
    }
    DABMOT_WLD_Close(site.mot);
}

TEST_F(Ensemble11D, EveryPacketSubChannelGivesCleanDataGroups)
{
    struct Channel {
        int subChId;
        bool fec;
        std::vector<int> addresses;
    };
    const Channel channels[] = {{30, false, {1}}, {31, false, {2, 1000}}, {63, true, {77}}};
    for (const auto& channel : channels) {
        PacketFeed feed(channel.fec);
        int groups = 0, bad = 0;
        for (int address : channel.addresses)
            feed.open(static_cast<std::uint16_t>(address), [&](const Bytes& group) {
                ++groups;
                const auto crc = static_cast<std::uint16_t>(group[group.size() - 2] << 8 | group.back());
                bad += (group[0] & 0x40) && !Crc16Check(group.data(), group.size() - 2, crc);
            });
        play(feed, channel.subChId, 2);
        const DabPmStatistics s = feed.statistics();
        EXPECT_GT(groups, 10) << channel.subChId;
        EXPECT_EQ(bad, 0) << channel.subChId;
        // With FEC, the FEC packets before the first frame end (at the start and at the loop's seam) are
        // met outside a frame and counted as bad.
        EXPECT_LE(s.badPackets, channel.fec ? 16u : 0u) << channel.subChId;
        EXPECT_EQ(s.uncorrectableRows, 0u) << channel.subChId;
        EXPECT_EQ(s.dataGroupsDelivered, static_cast<std::uint32_t>(groups));
    }
}

} // namespace
