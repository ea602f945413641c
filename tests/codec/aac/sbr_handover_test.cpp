// What the AAC core hands to the SBR decoder: the dynamic-range-control gains of a frame that keeps an
// SBR payload, and the reversed SBR payload at the tail of an error-resilient access unit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "aac_decoder_internal.h"
#include "codec/sbr/sbr_decoder.h"
#include "drc.h"
#include "sbr_internal.h"

namespace {

using namespace codec::aac;

struct SbrHandle {
    SbrDecoder* sbr = nullptr;
    SbrHandle()
    {
        EXPECT_EQ(SbrDecoder_Open(&sbr), kSbrOk);
        const std::uint8_t elements[7] = {0, 8, 7, 255, 255, 255, 255};
        EXPECT_EQ(SbrDecoder_InitElement(sbr, 24000, 0, 960, 0, 5, nullptr, elements, 0), kSbrOk);
    }
    ~SbrHandle() { SbrDecoder_Close(&sbr); }
    const SbrQmfGain& gain(int channel) const { return sbr->element->channel[channel]->qmfGain; }
};

TEST(AacDrcHandOver, GainsGoToTheSbrDecoderInsteadOfTheSpectrum)
{
    struct Case {
        bool payloadKept;
        WindowSequence window;
        bool spectrumScaled;
        int scheme; ///< fed to the SBR decoder (-1: nothing fed)
    };
    const Case cases[] = {
        {true, kOnlyLong, false, 3},
        {true, kEightShort, false, 5}, // eight short windows always interpolate with scheme 5
        {false, kOnlyLong, true, -1},
    };
    for (const Case& c : cases) {
        SbrHandle h;
        DrcState state;
        ASSERT_EQ(AacDecoder_DrcSetParam(&state, kDrcBoost, 127), 0);
        DrcChannel drc;
        AacDecoder_DrcResetChannel(&drc);
        drc.numBands = 2;
        drc.bandTop[0] = 40;
        drc.bandTop[1] = 239;
        drc.interpolationScheme = 3;
        drc.gainCode[0] = 24;
        drc.gainCode[1] = 48;
        std::vector<std::int32_t> spectrum(1024, 1 << 20);
        ChannelStream channel;
        channel.spectrum = spectrum.data();
        channel.ics.windowSequence = c.window;
        AacDecoder_DrcApply(&state, h.sbr, &channel, &drc, 0, 960, c.payloadKept);
        EXPECT_EQ(spectrum[0] != (1 << 20) || channel.windowExponent[0] != 0, c.spectrumScaled);
        const SbrQmfGain& g = h.gain(0);
        EXPECT_EQ(g.enabled, c.scheme >= 0);
        if (c.scheme < 0)
            continue;
        EXPECT_EQ(g.numBands, 2);
        EXPECT_EQ(g.scheme, c.scheme);
        EXPECT_EQ(g.windowSequence, c.window);
        EXPECT_EQ(g.bandTop[0], 40);
        // Boost 127: +6 dB for 24 steps and +12 dB for 48, at one exponent.
        // The SBR decoder keeps Q31 mantissas with one exponent.
        EXPECT_NEAR(static_cast<double>(g.gain[2][1]) / g.gain[2][0], 2.0, 1e-3);
        EXPECT_NEAR(std::ldexp(static_cast<double>(g.gain[2][0]), g.exponent[2] - 31), 2.0, 1e-3);
    }
}

TEST(AacDrcHandOver, InactiveControlDisablesTheSbrGainsAndAcceptsNoSbrDecoder)
{
    SbrHandle h;
    DrcState state;
    ASSERT_EQ(AacDecoder_DrcSetParam(&state, kDrcBoost, 127), 0);
    DrcChannel drc;
    AacDecoder_DrcResetChannel(&drc);
    drc.gainCode[0] = 24;
    std::vector<std::int32_t> spectrum(1024, 1 << 20);
    ChannelStream channel;
    channel.spectrum = spectrum.data();
    AacDecoder_DrcApply(&state, h.sbr, &channel, &drc, 0, 960, true);
    ASSERT_TRUE(h.gain(0).enabled);
    ASSERT_EQ(AacDecoder_DrcSetParam(&state, kDrcBoost, 0), 0);
    AacDecoder_DrcApply(&state, h.sbr, &channel, &drc, 0, 960, true);
    EXPECT_FALSE(h.gain(0).enabled);
    AacDecoder_DrcApply(&state, nullptr, &channel, &drc, 0, 960, true); // no SBR decoder at all
    EXPECT_EQ(spectrum[0], 1 << 20);
}

TEST(AacErSbr, ReversedPayloadAtTheUnitsTailGoesToTheHolder)
{
    struct Case {
        int previousElement;
        bool stored;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        AacDecoder d;
        d.sbrHolder = SbrDecoder_CreateBitstreamHolder();
        ASSERT_NE(d.sbrHolder, nullptr);
        SbrDecoder_ResetBitstreamHolder(d.sbrHolder);
        std::vector<std::uint8_t> unit = {0x12, 0x34, 0x01};
        KsvBitReader reader{};
        KsvTools_BitReaderInit(&reader, unit.data(), kKsvLinearBufferSize, 24, kKsvBitRead);
        KsvTools_BitReaderSkipBits(&reader, 16);
        AacDecoder_ReadReversedSbr(&d, &reader, c.previousElement, 8);
        EXPECT_EQ(KsvTools_BitReaderGetValidBits(&reader), 0) << c.previousElement;
        EXPECT_EQ(d.sbrPayloadStored, c.stored);
        EXPECT_EQ(SbrDecoder_HolderHasPayload(d.sbrHolder) != 0, c.stored);
        if (c.stored) {
            EXPECT_EQ(d.sbrHolder->payload[0], 0x80); // the last byte 0x01, bit-reversed
            EXPECT_EQ(d.sbrHolder->crcPresent, 1);
            EXPECT_EQ(d.sbrHolder->elementId, static_cast<std::uint32_t>(c.previousElement));
        }
        SbrDecoder_FreeBitstreamHolder(&d.sbrHolder);
    }
}

} // namespace
