// PAD decoder on hand-made PAD fields and dynamic-label data groups.

#include "builders.h"
#include "dabdecoder/pad_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::Bytes;

struct SubField {
    int type;
    int lengthIndex;
    Bytes data;
};

constexpr int kLengths[8] = {4, 6, 8, 12, 16, 24, 32, 48};

/// A PAD field with a variable-size X-PAD (contents indicators first), in frame order.
Bytes variablePad(const std::vector<SubField>& fields)
{
    Bytes xpad;
    for (const auto& f : fields)
        xpad.push_back(static_cast<std::uint8_t>(f.lengthIndex << 5 | f.type));
    if (fields.size() < 4)
        xpad.push_back(0);
    for (const auto& f : fields) {
        Bytes data = f.data;
        data.resize(static_cast<std::size_t>(kLengths[f.lengthIndex]), 0);
        xpad.insert(xpad.end(), data.begin(), data.end());
    }
    Bytes pad(xpad.rbegin(), xpad.rend());
    pad.push_back(0x20); // F-PAD type 0, variable-size X-PAD
    pad.push_back(0x02); // CI flag
    return pad;
}

/// An X-PAD without contents indicators, continuing the previous one.
Bytes continuationPad(Bytes data, std::size_t length, int kind = 2)
{
    data.resize(length, 0);
    Bytes pad(data.rbegin(), data.rend());
    pad.push_back(static_cast<std::uint8_t>(kind << 4));
    pad.push_back(0x00);
    return pad;
}

/// A short X-PAD: one contents indicator and 3 bytes.
Bytes shortPad(int type, Bytes data)
{
    data.resize(3, 0);
    Bytes xpad = {static_cast<std::uint8_t>(type)};
    xpad.insert(xpad.end(), data.begin(), data.end());
    Bytes pad(xpad.rbegin(), xpad.rend());
    pad.push_back(0x10);
    pad.push_back(0x02);
    return pad;
}

Bytes segment(int toggle, bool first, bool last, int number, const std::string& text, int charset = 0)
{
    Bytes g = {static_cast<std::uint8_t>(toggle << 7 | first << 6 | last << 5 | (text.size() - 1)),
               static_cast<std::uint8_t>(first ? charset << 4 : number << 4)};
    g.insert(g.end(), text.begin(), text.end());
    test::appendCrc(g);
    return g;
}

Bytes clearCommand(int toggle)
{
    Bytes g = {static_cast<std::uint8_t>(toggle << 7 | 0x70 | 1), 0};
    test::appendCrc(g);
    return g;
}

Bytes dlPlus(int toggle, int link, const Bytes& body)
{
    Bytes g = {static_cast<std::uint8_t>(toggle << 7 | 0x70 | 2),
               static_cast<std::uint8_t>(link << 7 | (body.size() - 1))};
    g.insert(g.end(), body.begin(), body.end());
    test::appendCrc(g);
    return g;
}

class Pad : public ::testing::Test {
protected:
    void SetUp() override
    {
        d = DABPAD_Create();
        ASSERT_EQ(DABPAD_RegisterApplication(labelBuffer.data(), static_cast<std::uint32_t>(labelBuffer.size()),
                                             DABPAD_DynamicLabelCallback, d, kXpadDynamicLabel, 1, d),
                  0);
    }
    void TearDown() override { DABPAD_Free(d); }

    int label(const Bytes& group)
    {
        return DABPAD_DynamicLabelCallback(group.data(), static_cast<std::uint32_t>(group.size()), d);
    }
    int process(const Bytes& pad) { return DABPAD_Process(pad.data(), static_cast<std::uint32_t>(pad.size()), d); }

    DabPadLabelInfo info()
    {
        DabPadLabelInfo i{};
        DABPAD_GetDynamicLabel(&i, d);
        return i;
    }
    std::string text()
    {
        const auto i = info();
        return std::string(reinterpret_cast<const char*>(i.label), i.labelLength);
    }

    DabPadDecoder* d = nullptr;
    Bytes labelBuffer = Bytes(245760);
};

TEST_F(Pad, SegmentsOutOfOrderJoinByTheirOwnLengths)
{
    const Bytes s0 = segment(1, true, false, 0, "Short ");
    const Bytes s1 = segment(1, false, false, 1, "sixteen letters!");
    const Bytes s2 = segment(1, false, true, 2, "end");
    EXPECT_EQ(label(s2), 0);
    EXPECT_EQ(label(s0), 0);
    EXPECT_EQ(info().changeCounter, 0);
    EXPECT_EQ(label(s1), 0);
    EXPECT_EQ(info().changeCounter, 1);
    EXPECT_EQ(text(), "Short sixteen letters!end");
    for (const auto& s : {s0, s1, s2})
        label(s);
    EXPECT_EQ(info().changeCounter, 1);

    Bytes broken = s0;
    broken[3] ^= 1;
    EXPECT_EQ(label(broken), 1);
    EXPECT_EQ(label(Bytes{0x40, 0x00, 0x41}), 1); // shorter than prefix and CRC
}

TEST_F(Pad, DlPlusBelongsToItsLabel)
{
    const Bytes tags = {0x04, 0x01, 0x00, 0x04};
    label(segment(0, true, true, 0, "Artist - Title"));
    ASSERT_EQ(info().changeCounter, 1);
    label(dlPlus(1, 1, tags)); // linked to another label
    EXPECT_FALSE(info().dlPlusValid);
    label(dlPlus(0, 0, tags));
    EXPECT_TRUE(info().dlPlusValid);
    EXPECT_EQ(info().changeCounter, 2);
    EXPECT_EQ(Bytes(info().dlPlus, info().dlPlus + info().dlPlusLength), tags);
    label(dlPlus(0, 0, tags));
    EXPECT_EQ(info().changeCounter, 2);

    label(segment(1, true, true, 0, "Next label")); // toggle flipped: the old DL Plus data go
    EXPECT_EQ(text(), "Next label");
    EXPECT_FALSE(info().dlPlusValid);
    EXPECT_EQ(info().changeCounter, 3);

    label(clearCommand(0));
    EXPECT_EQ(info().labelLength, 0);
    EXPECT_EQ(info().changeCounter, 3);
    label(segment(0, true, true, 0, "Third"));
    EXPECT_EQ(text(), "Third");
}

TEST_F(Pad, LabelsAndClearOverVariableXpad)
{
    EXPECT_EQ(process(variablePad({{2, 5, segment(0, true, true, 0, "Hello")}})), 0);
    EXPECT_EQ(text(), "Hello");
    // The clear command is 4 bytes, whatever the sub-field's length.
    EXPECT_EQ(process(variablePad({{2, 2, clearCommand(1)}})), 0);
    EXPECT_EQ(info().labelLength, 0);
    // A label group spread over a start and a continuation.
    const Bytes group = segment(1, true, true, 0, "Spread over two");
    EXPECT_EQ(process(variablePad({{2, 1, Bytes(group.begin(), group.begin() + 6)}})), 0);
    EXPECT_EQ(process(variablePad({{3, 4, Bytes(group.begin() + 6, group.end())}})), 0);
    EXPECT_EQ(text(), "Spread over two");
    // An interrupted group does not spoil the next start.
    const Bytes next = segment(0, true, true, 0, "After the break");
    EXPECT_EQ(process(variablePad({{2, 1, Bytes(next.begin(), next.begin() + 6)}})), 0);
    EXPECT_EQ(process(variablePad({{2, 5, next}})), 0);
    EXPECT_EQ(text(), "After the break");
}

struct Delivery {
    std::vector<Bytes> groups;
    static int call(const std::uint8_t* data, std::uint32_t size, void* user)
    {
        static_cast<Delivery*>(user)->groups.push_back(Bytes(data, data + size));
        return 0;
    }
};

TEST_F(Pad, SubFieldsByLengthIndex)
{
    Delivery five, six;
    Bytes b5(100), b6(100);
    DABPAD_RegisterApplication(b5.data(), 100, Delivery::call, &five, 5, 0, d);
    DABPAD_RegisterApplication(b6.data(), 100, Delivery::call, &six, 6, 0, d);
    EXPECT_EQ(process(variablePad({{5, 2, {1, 2, 3, 4, 5, 6, 7, 8}}, {6, 0, {9, 10, 11, 12}}})), 0);
    ASSERT_EQ(five.groups.size(), 1u);
    EXPECT_EQ(five.groups[0], (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(six.groups.size(), 1u);
    EXPECT_EQ(six.groups[0], (Bytes{9, 10, 11, 12}));
    // Without contents indicators the X-PAD continues the last application.
    EXPECT_EQ(process(continuationPad({13, 14}, 15)), 0);
    ASSERT_EQ(six.groups.size(), 2u);
    EXPECT_EQ(six.groups[1].size(), 15u);
    EXPECT_EQ(DABPAD_UnregisterApplication(6, d), 0);
    EXPECT_EQ(DABPAD_UnregisterApplication(6, d), 1);
}

TEST_F(Pad, ShortXpadLengthIndicatorNeedsItsCrc)
{
    for (bool good : {true, false}) {
        TearDown();
        SetUp();
        Delivery mot;
        Bytes buffer(1000);
        DABPAD_RegisterApplication(buffer.data(), 1000, Delivery::call, &mot, 12, 1, d);
        const Bytes length = {0x00, 0x05};
        const std::uint16_t crc = static_cast<std::uint16_t>(Crc16Ccitt(length.data(), 2) ^ (good ? 0 : 1));
        EXPECT_EQ(process(shortPad(1, {length[0], length[1], static_cast<std::uint8_t>(crc >> 8)})), 0);
        EXPECT_EQ(process(continuationPad({static_cast<std::uint8_t>(crc)}, 4, 1)), 0);
        EXPECT_EQ(process(shortPad(12, {1, 2, 3})), 0);
        EXPECT_EQ(process(continuationPad({4, 5}, 4, 1)), 0);
        EXPECT_EQ(mot.groups.size(), good ? 1u : 0u);
        if (good) {
            EXPECT_EQ(mot.groups[0], (Bytes{1, 2, 3, 4, 5}));
        }
    }
}

struct BadPad {
    const char* what;
    Bytes pad;
    int status;
};

TEST_F(Pad, DamagedFieldsAreRefused)
{
    const BadPad cases[] = {
        {"no X-PAD", {0x00, 0x00}, 0},
        {"one byte", {0x20}, 1},
        {"reserved X-PAD indicator", {0x30, 0x02}, 3},
        {"contents indicators past the start", {0x22, 0x20, 0x02}, 1},
        {"sub-fields longer than the PAD", {0xE2, 0x20, 0x02}, 1},
        {"short X-PAD in 5 bytes", {0, 0, 0x02, 0x10, 0x02}, 1},
        {"continuation without a previous X-PAD", {0, 0, 0, 0, 0x20, 0x00}, 4},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        EXPECT_EQ(process(c.pad), c.status) << c.what;
    }
    EXPECT_EQ(DABPAD_Process(nullptr, 4, d), 1);
}

TEST_F(Pad, AtMost23Applications)
{
    Bytes b(10);
    for (int i = 1; i < kDabPadMaxApplications; ++i)
        EXPECT_EQ(DABPAD_RegisterApplication(b.data(), 10, Delivery::call, nullptr, 12, 1, d), 0);
    EXPECT_EQ(DABPAD_RegisterApplication(b.data(), 10, Delivery::call, nullptr, 12, 1, d), 1);
    EXPECT_EQ(DABPAD_Reset(1, d), 0);
    label(segment(0, true, true, 0, "Kept"));
    EXPECT_EQ(process(variablePad({{2, 5, segment(1, true, true, 0, "Registered again")}})), 0);
    EXPECT_EQ(text(), "Registered again");
}

} // namespace
