// X-PAD of the demo recording 5C: dynamic labels, DL Plus and slideshows against the ground truth.

#include "dabdecoder/crc.h"
#include "dabdecoder/mot_decoder.h"
#include "dabdecoder/pad_decoder.h"
#include "ebu_latin.h"
#include "support/eti.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

/// The PAD of a DAB+ access unit (ETSI TS 102 563): a data stream element as its first element.
std::optional<Bytes> accessUnitPad(std::span<const std::uint8_t> au)
{
    if (au.size() < 3 || (au[0] >> 5) != 4) // ID_DSE
        return std::nullopt;
    const bool align = au[0] & 0x01;
    std::size_t count = au[1];
    std::size_t bit = 16;
    if (count == 255) {
        count += au[2];
        bit += 8;
    }
    if (align)
        bit = (bit + 7) / 8 * 8;
    const std::size_t start = bit / 8;
    if (start + count > au.size())
        return std::nullopt;
    return Bytes(au.begin() + static_cast<std::ptrdiff_t>(start),
                 au.begin() + static_cast<std::ptrdiff_t>(start + count));
}

/// The access units of one DAB+ superframe of an error-free stream (the Reed-Solomon parity follows
/// the 110 x s audio bytes); empty when the AU CRCs do not hold.
std::vector<std::span<const std::uint8_t>> accessUnits(std::span<const std::uint8_t> superframe, int bitrate)
{
    const std::size_t audioBytes = 110 * static_cast<std::size_t>(bitrate / 8);
    const std::uint8_t flags = superframe[2];
    const bool dac48 = flags & 0x40, sbr = flags & 0x20;
    const int units = dac48 ? (sbr ? 3 : 6) : (sbr ? 2 : 4);
    std::vector<std::size_t> starts = {static_cast<std::size_t>(units == 2 ? 5 : units == 3 ? 6 : units == 4 ? 8 : 11)};
    for (int i = 1; i < units; ++i) {
        const std::size_t bit = 24 + 12 * static_cast<std::size_t>(i - 1);
        const unsigned word = static_cast<unsigned>(superframe[bit / 8]) << 8 | superframe[bit / 8 + 1];
        starts.push_back(bit % 8 == 0 ? word >> 4 : word & 0xFFF);
    }
    starts.push_back(audioBytes);
    std::vector<std::span<const std::uint8_t>> out;
    for (int i = 0; i < units; ++i) {
        if (starts[i + 1] <= starts[i] + 2 || starts[i + 1] > audioBytes)
            return {};
        auto au = superframe.subspan(starts[i], starts[i + 1] - starts[i]);
        const auto crc = static_cast<std::uint16_t>(au[au.size() - 2] << 8 | au.back());
        if (!Crc16Check(au.data(), au.size() - 2, crc))
            return {};
        out.push_back(au.first(au.size() - 2));
    }
    return out;
}

/// The PAD fields of a sub-channel in order: per DAB+ access unit, or per Layer II frame (the X-PAD
/// before the scale-factor CRC, then the F-PAD).
std::vector<Bytes> padFields(const test::eti::Recording& recording, const Json& component, int loops)
{
    Bytes stream;
    for (int loop = 0; loop < loops; ++loop) {
        const Bytes once = recording.subChannelBytes(component["subchannel"]);
        stream.insert(stream.end(), once.begin(), once.end());
    }
    const int bitrate = component["bitrate"];
    const std::size_t frameBytes = 3 * static_cast<std::size_t>(bitrate);
    std::vector<Bytes> pads;
    if (component["codec"] == "Layer II") {
        const bool longCrc = component["sample_rate"] == 48000 && bitrate / component["channels"].get<int>() >= 56;
        const std::size_t crcBytes = longCrc ? 4 : 2;
        for (std::size_t at = 0; at + frameBytes <= stream.size(); at += frameBytes) {
            Bytes pad(stream.begin() + static_cast<std::ptrdiff_t>(at),
                      stream.begin() + static_cast<std::ptrdiff_t>(at + frameBytes - 2 - crcBytes));
            pad.push_back(stream[at + frameBytes - 2]);
            pad.push_back(stream[at + frameBytes - 1]);
            pads.push_back(pad);
        }
        return pads;
    }
    const std::size_t superframeBytes = 5 * frameBytes;
    std::size_t offset = 0;
    while (offset < 5 * frameBytes &&
           accessUnits(std::span<const std::uint8_t>(stream).subspan(offset, superframeBytes), bitrate).empty())
        offset += frameBytes;
    for (std::size_t at = offset; at + superframeBytes <= stream.size(); at += superframeBytes)
        for (auto au : accessUnits(std::span<const std::uint8_t>(stream).subspan(at, superframeBytes), bitrate))
            if (auto pad = accessUnitPad(au))
                pads.push_back(*pad);
    return pads;
}

struct Label {
    Bytes text;
    Bytes dlPlus;
};

struct Slides {
    std::map<std::string, Bytes> byName;
};

int collectSlide(const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header, void* user)
{
    if (header != nullptr && header->contentName != nullptr)
        static_cast<Slides*>(user)
            ->byName[std::string(reinterpret_cast<const char*>(header->contentName), header->contentNameLength)] =
            Bytes(data, data + size);
    return 0;
}

int feedMot(const std::uint8_t* data, std::uint32_t size, void* user)
{
    DABMOT_WLD_process(data, size, static_cast<DABMOT_WLD_Ctx*>(user));
    return 0;
}

class XpadService : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        recording = new test::eti::Recording(test::binPath("ensembles/5C.eti"));
        truth = new Json(Json::parse(std::ifstream(test::dataPath("ensembles/5C.json"))));
    }
    static void TearDownTestSuite()
    {
        delete recording;
        delete truth;
    }
    static test::eti::Recording* recording;
    static Json* truth;
};

test::eti::Recording* XpadService::recording = nullptr;
Json* XpadService::truth = nullptr;

TEST_P(XpadService, LabelsDlPlusAndSlidesMatchTheTruth)
{
    Json service;
    for (const auto& s : (*truth)["services"])
        if (s["sid"] == GetParam())
            service = s;
    const Json& component = service["components"][0];

    DabPadDecoder* pad = DABPAD_Create();
    ASSERT_NE(pad, nullptr);
    Bytes labelBuffer(245760), motGroups(245760), slideBuffer(512000);
    ASSERT_EQ(DABPAD_RegisterApplication(labelBuffer.data(), static_cast<std::uint32_t>(labelBuffer.size()),
                                         DABPAD_DynamicLabelCallback, pad, kXpadDynamicLabel, 1, pad),
              0);
    Slides slides;
    DABMOT_WLD_Ctx* mot = DABMOT_WLD_Create();
    ASSERT_EQ(DABMOT_WLD_Init(slideBuffer.data(), static_cast<std::uint32_t>(slideBuffer.size()), collectSlide, &slides,
                              kDabMotHeaderMode, mot),
              0);
    if (component.contains("xpad_application_type")) {
        ASSERT_EQ(DABPAD_RegisterApplication(motGroups.data(), static_cast<std::uint32_t>(motGroups.size()), feedMot,
                                             mot, component["xpad_application_type"].get<std::uint8_t>(), 1, pad),
                  0);
    }

    std::vector<Label> labels;
    std::uint8_t seen = 0;
    int failures = 0;
    for (const Bytes& field : padFields(*recording, component, 2)) {
        failures += DABPAD_Process(field.data(), static_cast<std::uint32_t>(field.size()), pad) != 0;
        std::uint8_t counter = 0;
        DABPAD_GetLabelToggle(&counter, pad);
        if (counter == seen)
            continue;
        seen = counter;
        DabPadLabelInfo info;
        ASSERT_EQ(DABPAD_GetDynamicLabel(&info, pad), 0);
        labels.push_back(
            {Bytes(info.label, info.label + info.labelLength), Bytes(info.dlPlus, info.dlPlus + info.dlPlusLength)});
    }
    EXPECT_EQ(failures, 0);

    for (const auto& expected : component["dynamic_labels"]) {
        const Bytes text = test::encodeEbuLatin(expected["text"]);
        bool found = false, dlPlusFound = !expected.contains("dl_plus");
        for (const auto& label : labels) {
            if (label.text != text)
                continue;
            found = true;
            if (!expected.contains("dl_plus") || label.dlPlus.empty())
                continue;
            const Json& plus = expected["dl_plus"];
            const auto& body = label.dlPlus;
            const std::size_t tags = (body[0] & 3) + 1u;
            ASSERT_EQ(body.size(), 1 + 3 * tags);
            EXPECT_EQ(body[0] >> 4, 0); // DL Plus tags command
            EXPECT_EQ((body[0] >> 3) & 1, plus["item_toggle"]);
            EXPECT_EQ((body[0] >> 2) & 1, plus["item_running"]);
            ASSERT_EQ(tags, plus["tags"].size());
            for (std::size_t t = 0; t < tags; ++t) {
                EXPECT_EQ(body[1 + 3 * t] & 0x7F, plus["tags"][t]["content_type"]);
                EXPECT_EQ(body[2 + 3 * t] & 0x7F, plus["tags"][t]["start"]);
                EXPECT_EQ(body[3 + 3 * t] & 0x7F, plus["tags"][t]["length_marker"]);
            }
            dlPlusFound = true;
        }
        EXPECT_TRUE(found) << expected["text"];
        EXPECT_TRUE(dlPlusFound) << expected["text"];
    }
    for (const auto& slide : component.value("slides", Json::array())) {
        ASSERT_TRUE(slides.byName.count(slide["content_name"])) << slide["content_name"];
        EXPECT_EQ(slides.byName[slide["content_name"]],
                  test::readFile(test::dataPath("ensembles/" + slide["file"].get<std::string>())));
    }
    DABMOT_WLD_Close(mot);
    DABPAD_Free(pad);
}

INSTANTIATE_TEST_SUITE_P(Demo5C, XpadService, ::testing::Values("0xD3A1", "0xD3A2", "0xD3A3", "0xD3A4"));

} // namespace
