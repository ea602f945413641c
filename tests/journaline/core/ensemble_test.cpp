// The Journaline services of the demo recording 11D, through the packet-mode decoder, against their
// ground truth.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <span>

#include "dabdecoder/packet_decoder.h"
#include "decoder_fixture.h"
#include "support/eti.h"
#include "support/files.h"

namespace {

using Json = nlohmann::json;

struct Feed {
    Decoder* decoder;
    int groups = 0;
    int failures = 0;
};

int onDataGroup(const std::uint8_t* data, std::uint32_t size, void* user)
{
    auto* feed = static_cast<Feed*>(user);
    ++feed->groups;
    if (RUZ_ProcessDataGroup(feed->decoder->instance(), data, static_cast<std::uint16_t>(size)) != 0)
        ++feed->failures;
    return 0;
}

std::string text(const std::uint8_t* bytes, std::uint16_t length)
{
    return {reinterpret_cast<const char*>(bytes), length};
}

// The NML text without its codes: line breaks as "\n", list cells as "|" and rows as "/".
std::string plain(const std::string& nml)
{
    std::string out;
    for (char c : nml) {
        if (c == 0x10)
            out += '\n';
        else if (c == 0x04)
            out += '/';
        else if (c == 0x05)
            out += '|';
        else if (static_cast<unsigned char>(c) >= 0x20 || c < 0)
            out += c;
    }
    return out;
}

void checkService(const Json& component, int subChannel, bool fec)
{
    const test::eti::Recording recording(test::binPath("ensembles/11D.eti"));
    Decoder decoder;
    Feed feed{&decoder};
    DabPacketDecoder* packets = DABPM_Create();
    std::vector<std::uint8_t> buffer(32708);
    ASSERT_EQ(DABPM_OpenAddress(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &onDataGroup, &feed,
                                component["packet_address"].get<std::uint16_t>(), fec ? 1 : 0, 1, packets),
              0);
    std::vector<std::uint8_t> pending;
    for (std::size_t i = 0; i < recording.size(); ++i) {
        const auto frame = recording.frame(i);
        if (!frame)
            continue;
        const auto bytes = frame->subChannel(subChannel);
        pending.insert(pending.end(), bytes.begin(), bytes.end());
        auto length = static_cast<std::uint32_t>(pending.size());
        DABPM_Process(pending.data(), &length, packets);
        pending.erase(pending.begin(), pending.end() - length);
    }
    DABPM_Free(packets);
    EXPECT_GT(feed.groups, 0);
    EXPECT_EQ(feed.failures, 0);
    EXPECT_EQ(decoder.statistics().objectsStored, component["objects"].size());

    const std::map<std::string, std::uint32_t> types{{"menu", RUZ_OBJECT_MENU},
                                                     {"article", RUZ_OBJECT_PLAIN_TEXT},
                                                     {"title", RUZ_OBJECT_TITLE_ONLY},
                                                     {"list", RUZ_OBJECT_LIST}};
    for (const Json& expected : component["objects"]) {
        const auto id = expected["id"].get<std::uint16_t>();
        SCOPED_TRACE(id);
        ASSERT_EQ(RUZ_RetrieveObject(decoder.instance(), id, decoder.record()), 0);
        std::uint32_t type = 0;
        RUZ_GetObjectType(decoder.record(), &type);
        EXPECT_EQ(type, types.at(expected["type"].get<std::string>()));
        EXPECT_EQ(RUZ_IsObjectStatic(decoder.record()) != 0, expected["static"].get<bool>());
        EXPECT_EQ(plain(decoder.title()), expected["title"].get<std::string>());
        if (expected.contains("text")) {
            EXPECT_EQ(plain(decoder.body()), expected["text"].get<std::string>());
        }
        if (expected.contains("rows")) {
            std::string rows;
            for (const Json& row : expected["rows"]) {
                rows += '/';
                for (std::size_t c = 0; c < row.size(); ++c)
                    rows += (c ? "|" : "") + row[c].get<std::string>();
            }
            EXPECT_EQ(plain(decoder.body()), rows);
        }
        if (expected.contains("links")) {
            std::uint16_t count = 0;
            RUZ_GetNumberOfItems(decoder.record(), &count);
            ASSERT_EQ(count, expected["links"].size());
            for (std::uint16_t i = 0; i < count; ++i) {
                std::uint16_t link = 0;
                const std::uint8_t* itemText;
                std::uint16_t length;
                RUZ_GetItemLinkId(decoder.record(), i, &link);
                RUZ_GetItemText(decoder.record(), i, &itemText, &length);
                EXPECT_EQ(link, expected["links"][i]["id"].get<std::uint16_t>());
                EXPECT_EQ(plain(text(itemText, length)), expected["links"][i]["text"].get<std::string>());
            }
        }
    }
}

Json journalineComponent(const std::string& label, int* subChannel, bool* fec)
{
    std::ifstream in(test::dataPath("ensembles/11D.json"));
    const Json ensemble = Json::parse(in);
    for (const Json& service : ensemble["services"])
        if (service["label"] == label)
            for (const Json& component : service["components"])
                if (component.value("application", "") == "journaline") {
                    *subChannel = component["subchannel"].get<int>();
                    for (const Json& s : ensemble["subchannels"])
                        if (s["id"] == *subChannel)
                            *fec = s.value("packet_fec", false);
                    return component;
                }
    return {};
}

} // namespace

TEST(JournalineEnsemble, UplandNewsAndWireGiveEveryObject)
{
    for (const char* label : {"Upland News", "Upland Wire"}) {
        SCOPED_TRACE(label);
        int subChannel = -1;
        bool fec = false;
        const Json component = journalineComponent(label, &subChannel, &fec);
        ASSERT_FALSE(component.is_null());
        checkService(component, subChannel, fec);
    }
}
