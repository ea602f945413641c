#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "receiver/channel_grid.h"
#include "receiver/dab_labels.h"
#include "receiver/dab_model.h"
#include "receiver/dab_names.h"

namespace {

using namespace ZTV;

QString label(int charset, std::vector<std::uint8_t> bytes)
{
    return decodeDabLabel(charset, bytes.data(), static_cast<int>(bytes.size()));
}

TEST(DabLabels, CharacterSets)
{
    const std::vector<std::uint8_t> city = {' ', ' ', 'C', 'I', 'T', 'Y', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    EXPECT_EQ(label(0, city), QStringLiteral("CITY"));
    EXPECT_EQ(label(15, city).size(), 16);
    EXPECT_EQ(label(0x100, city), QStringLiteral("CITY")) << "only the low 8 bits count";
    EXPECT_EQ(label(0, {0x24}), QString(QChar(0x00A4)));
    EXPECT_EQ(label(0, {0xAB}), QStringLiteral("$"));
    EXPECT_EQ(label(0, {0x8D, 0xC2, 0x5E}), QString::fromUtf16(u"\u00DF\u00C9\u2015"));
    EXPECT_EQ(label(0, {'A', 0x00}), QString::fromUtf16(u"A\u0000", 2)) << "control bytes pass through";
    EXPECT_EQ(label(6, {0x4E, 0x2D, 0xAC, 0x00}), QString::fromUtf16(u"\u4E2D\uAC00"));
    EXPECT_EQ(label(6, {0x00, 'A', 0x00, 'B', 0x00}), QStringLiteral("AB")) << "an odd last byte is ignored";
    EXPECT_EQ(label(15, {0xC3, 0xA9}), QString::fromUtf16(u"\u00E9"));
}

TEST(DabLabels, ShortLabelSelectsFromTheLabelAsReceived)
{
    EXPECT_EQ(makeShortLabel(QStringLiteral("Larkspur Classic"), 0xE000), QStringLiteral("Lar"));
    EXPECT_EQ(makeShortLabel(QStringLiteral("Harbour Digital!"), 0xFFFF), QStringLiteral("Harbour "));
    EXPECT_EQ(makeShortLabel(QStringLiteral("ABC"), 0x0001), QString());
    // Leading blanks count: the flags of "  CITY" select C, I, T, Y.
    const std::vector<std::uint8_t> bytes = {' ', ' ', 'C', 'I', 'T', 'Y'};
    EXPECT_EQ(makeShortLabel(decodeDabLabelUntrimmed(0, bytes.data(), 6), 0x3C00), QStringLiteral("CITY"));
}

TEST(DabNames, TablesAndStatusTexts)
{
    EXPECT_EQ(languageName(0x09), QStringLiteral("English"));
    EXPECT_EQ(languageName(0x108), QStringLiteral("German"));
    EXPECT_EQ(languageName(0x40), QStringLiteral("Background sound/clean feed"));
    EXPECT_EQ(languageName(0x7E), QStringLiteral("Arabic"));
    EXPECT_EQ(languageName(0x2C), QStringLiteral("rfu"));
    for (const int code : {0x30, 0x5F, 0x7F, 0xFF})
        EXPECT_TRUE(languageName(code).isEmpty()) << code;
    EXPECT_EQ(programmeTypeName(14), QStringLiteral("Serious Classical"));
    EXPECT_EQ(programmeTypeName(29), QStringLiteral("Documentary"));
    EXPECT_TRUE(programmeTypeName(0).isEmpty());
    EXPECT_TRUE(programmeTypeName(31).isEmpty());
    EXPECT_EQ(countryName(0xE0D0), QStringLiteral("Germany"));
    EXPECT_EQ(countryName(0xE010), QStringLiteral("Germany"));
    EXPECT_EQ(countryName(0xE1C0), QStringLiteral("United Kingdom"));
    EXPECT_EQ(countryName(0xA1C0), QStringLiteral("Canada"));
    EXPECT_EQ(countryName(0xD2C0), QStringLiteral("Cote d'Ivoire"));
    EXPECT_TRUE(countryName(0xE0D1).isEmpty());
    EXPECT_TRUE(countryName(0xE340).isEmpty());
    EXPECT_STREQ(ficDecoderErrorText(8), "faulty FIG length");
    EXPECT_STREQ(ficDecoderErrorText(3), "no error");
    EXPECT_STREQ(packetDecoderErrorText(4), "this msc datagroup will be discarded");
    EXPECT_STREQ(dabErrorText(2), "at least one parameter has wrong format or value");
}

TEST(ChannelGrids, NumberingAndAssignment)
{
    initChannelGrids();
    initChannelGrids();
    EXPECT_EQ(channelGrids()[0].channels.size(), 38);
    EXPECT_EQ(channelGridEnd(4), kChannelCount);
    EXPECT_EQ(channelGridOffset(1), 38);
    EXPECT_EQ(channelGridEnd(1), 61);
    EXPECT_EQ(channelGridIndex(61), 2);
    EXPECT_EQ(channelGridPosition(61), 0);
    EXPECT_EQ(channelGridIndex(136), 0);
    EXPECT_EQ(channelGridIndex(-1), 0);
    struct Case {
        int key;
        const char* label;
        int frequency;
    };
    for (const Case& c :
         {Case{0, "5C", 178352}, Case{4, "11D", 222064}, Case{37, "13F", 239200}, Case{38, "LA", 1452960},
          Case{60, "LW", 1490624}, Case{61, "L1", 1452816}, Case{83, "L23", 1491184}, Case{84, "6A", 168160},
          Case{115, "7A", 175280}, Case{135, "13C", 214736}}) {
        const Channel channel = channelAt(c.key);
        EXPECT_EQ(channel.label, QString::fromLatin1(c.label)) << c.key;
        EXPECT_EQ(channel.frequency, c.frequency) << c.key;
        EXPECT_EQ(channel.bandwidth, 2);
    }

    Ensemble named(1);
    named.frequency = 1452960;
    named.label = QStringLiteral("Received");
    named.assignChannel();
    EXPECT_EQ(named.channelIndex, 38);
    EXPECT_EQ(named.label, QStringLiteral("Received"));
    EXPECT_EQ(named.shortLabel, QStringLiteral("LA"));
}

} // namespace
