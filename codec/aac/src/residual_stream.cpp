#include "codec/aac/residual_stream.h"

#include <cstring>

#include "aac_band_tables.h"
#include "channel_stream.h"
#include "spectral_tools.h"

using namespace codec::aac;

int AacResidual_ReadChannelStream(KsvBitReader* reader, int samplingFrequencyIndex, AacResidualStream* out)
{
    if (reader == nullptr || out == nullptr || samplingFrequencyIndex < 0 || samplingFrequencyIndex > 12)
        return -1;
    const BandTables bands{&kBandOffsets1024[samplingFrequencyIndex], &kBandOffsets128[samplingFrequencyIndex]};
    ChannelStream channel;
    channel.spectrum = out->spectrum;
    channel.bands = &bands;
    AacDecoder_ResetIcsInfo(&channel.ics, samplingFrequencyIndex);
    if (AacDecoder_ReadChannelStream(reader, &channel, 0, 0) != 0 || KsvTools_BitReaderGetValidBits(reader) < 0) {
        std::memset(out->spectrum, 0, sizeof(out->spectrum));
        return -1;
    }
    AacDecoder_RescaleSpectrum(&channel);
    AacDecoder_ApplyTns(&channel);
    std::memcpy(out->windowExponent, channel.windowExponent, sizeof(out->windowExponent));
    out->windowSequence = channel.ics.windowSequence;
    return out->windowSequence;
}
