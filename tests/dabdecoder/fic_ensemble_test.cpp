// The FIC of the demo recordings against their ground truth.

#include "dabdecoder/fic_decoder.h"
#include "ebu_latin.h"
#include "support/eti.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

using Json = nlohmann::json;

std::uint32_t hex(const Json& value)
{
    return static_cast<std::uint32_t>(std::stoul(value.get<std::string>(), nullptr, 16));
}

struct FicRun {
    std::unique_ptr<std::uint8_t[]> memory;
    FicDecoder* decoder = nullptr;

    FicRun()
    {
        std::uint32_t size = 0;
        void* reserved[3];
        EXPECT_EQ(DAB_FicDecoderGetMemorySize(&size, &reserved[0], &reserved[1], &reserved[2]), 0);
        memory = std::make_unique<std::uint8_t[]>(size);
        decoder = reinterpret_cast<FicDecoder*>(memory.get());
        EXPECT_EQ(DAB_FicDecoderInit(decoder), 0);
    }

    void push(const test::eti::Recording& recording, std::size_t frames)
    {
        for (std::size_t i = 0; i < frames; ++i) {
            const auto frame = recording.frame(i % recording.size());
            ASSERT_TRUE(frame);
            ASSERT_EQ(DAB_FicDecoderPushFibs(decoder, frame->fic.data(), 3), 0);
        }
    }

    std::vector<FigRecord> records(int type, int extension) const
    {
        std::vector<FigRecord> out;
        for (auto* n = DAB_FicDecoderGetFirstFig(decoder, static_cast<std::uint8_t>(type),
                                                 static_cast<std::uint8_t>(extension));
             n; n = DAB_FicDecoderGetNextFig(decoder, n)) {
            FigRecord r;
            EXPECT_EQ(DAB_FicDecoderGetFigData(decoder, n, &r), 0);
            out.push_back(r);
        }
        return out;
    }
};

/// Sub-channel sizes of the FIG 0/1 short form: table index -> (size in CUs, protection level).
std::map<int, std::pair<int, int>> uepTable()
{
    std::ifstream file(std::string(ZTV_DABDECODER_TEST_DIR) + "/uep-subchannel-sizes.tsv");
    std::map<int, std::pair<int, int>> table;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int index, size, level, bitrate;
        fields >> index >> size >> level >> bitrate;
        table[index] = {size, level};
    }
    return table;
}

class FicEnsemble : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        truth = Json::parse(std::ifstream(test::dataPath("ensembles/" + GetParam() + ".json")));
        recording = std::make_unique<test::eti::Recording>(test::binPath("ensembles/" + GetParam() + ".eti"));
        fic.push(*recording, 250);
    }

    Json truth;
    std::unique_ptr<test::eti::Recording> recording;
    FicRun fic;
};

TEST_P(FicEnsemble, EnsembleAndServiceLabels)
{
    FicEnsembleInfo info;
    ASSERT_EQ(DAB_FicDecoderGetEnsembleInfo(fic.decoder, &info), 0);
    ASSERT_TRUE(info.valid && info.labelValid && info.countryValid);
    EXPECT_EQ(info.eid, hex(truth["eid"]));
    EXPECT_EQ(info.ensembleEcc, hex(truth["ecc"]));
    EXPECT_EQ(info.ensembleLto, 2 * truth["local_time_offset"].get<int>()); // half hours
    EXPECT_EQ(test::trimmed(info.label, 16), test::encodeEbuLatin(truth["label"]));
    EXPECT_EQ(test::shortLabel(info.label, info.charFlags), test::encodeEbuLatin(truth["short_label"]));

    ASSERT_EQ(DAB_FicDecoderGetNumServices(fic.decoder, 0), static_cast<int>(truth["services"].size()));
    EXPECT_EQ(DAB_FicDecoderGetNumServices(fic.decoder, 1), 0);
    for (const auto& expected : truth["services"]) {
        const std::uint32_t sid = hex(expected["sid"]);
        FicServiceInfo service{};
        bool found = false;
        for (int i = 0; i < DAB_FicDecoderGetNumServices(fic.decoder, 0) && !found; ++i) {
            ASSERT_EQ(DAB_FicDecoderGetService(fic.decoder, 0, i, &service), 0);
            found = service.sid == sid;
        }
        ASSERT_TRUE(found) << expected["sid"];
        EXPECT_EQ(service.pd, sid > 0xFFFF ? 1 : 0);
        ASSERT_TRUE(service.labelValid);
        EXPECT_EQ(test::trimmed(service.label, 16), test::encodeEbuLatin(expected["label"]));
        EXPECT_EQ(test::shortLabel(service.label, service.charFlags), test::encodeEbuLatin(expected["short_label"]));
        EXPECT_TRUE(service.countryValid);
        EXPECT_EQ(service.ecc, sid > 0xFFFF ? sid >> 24 : hex(truth["ecc"]));
        EXPECT_EQ(service.numComponents, expected["components"].size());
    }
}

TEST_P(FicEnsemble, ComponentsAndSubChannels)
{
    FicSubchannelTable table;
    ASSERT_EQ(DAB_FicDecoderGetSubchannelOrganisation(fic.decoder, &table, 0), 0);
    EXPECT_EQ(table.cn, 0);
    const auto uep = uepTable();
    int valid = 0;
    for (const auto& entry : table.entries)
        valid += entry.valid;
    EXPECT_EQ(valid, static_cast<int>(truth["subchannels"].size()));
    for (const auto& expected : truth["subchannels"]) {
        const auto& e = table.entries[expected["id"].get<int>()];
        ASSERT_TRUE(e.valid) << expected["id"];
        EXPECT_EQ(e.startAddress, expected["start_cu"]);
        const std::string protection = expected["protection"];
        if (e.longForm) {
            EXPECT_EQ(e.subChannelSize, expected["size_cu"]);
            const std::string eep = "EEP " + std::to_string(e.protectionLevel + 1) + (e.option ? "-B" : "-A");
            EXPECT_EQ(eep, protection);
        } else {
            ASSERT_TRUE(uep.count(e.tableIndex));
            EXPECT_EQ(uep.at(e.tableIndex).first, expected["size_cu"]);
            EXPECT_EQ("UEP " + std::to_string(uep.at(e.tableIndex).second), protection);
        }
    }

    const auto apps = fic.records(0, 13);
    const auto types = fic.records(0, 17);
    for (const auto& service : truth["services"]) {
        const std::uint32_t sid = hex(service["sid"]);
        const auto& components = service["components"];
        ASSERT_EQ(DAB_FicDecoderGetNumComponents(fic.decoder, sid, 0), static_cast<int>(components.size()));
        for (std::size_t i = 0; i < components.size(); ++i) {
            const auto& expected = components[i];
            FicComponentInfo c;
            ASSERT_EQ(DAB_FicDecoderGetComponent(fic.decoder, sid, 0, static_cast<int>(i), &c), 0);
            EXPECT_EQ(c.ps, expected["primary"].get<bool>() ? 1 : 0);
            EXPECT_EQ(c.subChId, expected["subchannel"]);
            if (expected["transport"] == "audio") {
                EXPECT_EQ(c.tmId, 0);
                EXPECT_EQ(c.ascTy, expected["ascty"]);
                if (!service["language"].is_null()) {
                    EXPECT_TRUE(c.languageValid);
                    EXPECT_EQ(c.language, service["language"]);
                }
            } else {
                EXPECT_EQ(c.tmId, 3);
                ASSERT_TRUE(c.packetValid);
                EXPECT_EQ(c.scId, expected["scid"]);
                EXPECT_EQ(c.dscTy, expected["dscty"]);
                EXPECT_EQ(c.packetAddress, expected["packet_address"]);
            }
            EXPECT_TRUE(c.globalValid);
            EXPECT_EQ(c.scIdS, expected["scids"]);
            if (expected.contains("label")) {
                ASSERT_TRUE(c.labelValid);
                EXPECT_EQ(test::trimmed(c.label, 16), test::encodeEbuLatin(expected["label"]));
                EXPECT_EQ(test::shortLabel(c.label, c.charFlags), test::encodeEbuLatin(expected["short_label"]));
            }
            // User applications (FIG 0/13) of the component, if the truth names one.
            int appType = -1;
            for (const auto& r : apps)
                if (r.fig0_13.sid == sid && r.fig0_13.scIdS == c.scIdS && r.fig0_13.numApplications > 0)
                    appType = r.fig0_13.applications[0].type;
            const int expectedType = expected.value("user_application_type", -1);
            EXPECT_EQ(appType, expectedType) << service["sid"];
            if (expected.contains("xpad_application_type")) {
                for (const auto& r : apps) {
                    if (r.fig0_13.sid == sid && r.fig0_13.scIdS == c.scIdS) {
                        EXPECT_EQ(r.fig0_13.applications[0].data[0] & 0x1F, expected["xpad_application_type"]);
                    }
                }
            }
        }
        int pty = -1;
        for (const auto& r : types)
            if (r.fig0_17.sid == sid)
                pty = r.fig0_17.intCode;
        EXPECT_EQ(pty, service["pty"].is_null() ? -1 : service["pty"].get<int>()) << service["sid"];
    }
}

TEST_P(FicEnsemble, SteadyEnsembleKeepsItsCounters)
{
    const std::uint32_t services = DAB_FicDecoderGetChangeCounter(fic.decoder);
    const std::uint32_t components = DAB_FicDecoderGetComponentChangeCounter(fic.decoder);
    fic.push(*recording, 600);
    EXPECT_EQ(DAB_FicDecoderGetChangeCounter(fic.decoder), services);
    EXPECT_EQ(DAB_FicDecoderGetComponentChangeCounter(fic.decoder), components);
    std::uint8_t fibs = 0, errors = 0;
    DAB_FicDecoderGetFibStatistics(fic.decoder, &fibs, &errors);
    EXPECT_EQ(fibs, 3);
    EXPECT_EQ(errors, 0);
    FigRecord time;
    ASSERT_EQ(DAB_FicDecoderGetDateTime(fic.decoder, &time), 0);
    EXPECT_GT(time.fig0_10.mjd, 61000u);
}

INSTANTIATE_TEST_SUITE_P(Demo, FicEnsemble, ::testing::Values("5C", "11D"));

} // namespace
