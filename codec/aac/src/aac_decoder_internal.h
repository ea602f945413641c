#pragma once

#include <cstdint>
#include <memory>

#include "channel_stream.h"
#include "codec/aac/aac_decoder.h"
#include "codec/sbr/sbr_decoder.h"
#include "codec/transport/mpeg_transport.h"
#include "concealment.h"
#include "drc.h"
#include "filterbank.h"
#include "hcr.h"
#include "spectral_tools.h"

struct MpsDecoder;

namespace codec::aac {

constexpr int kMaxChannels = 2;
constexpr int kMaxAncillaryElements = 7;
constexpr int kSurroundPayloadBytes = 1024;

enum ElementId : int {
    kElementSce = 0,
    kElementCpe = 1,
    kElementCce = 2,
    kElementLfe = 3,
    kElementDse = 4,
    kElementPce = 5,
    kElementFil = 6,
    kElementEnd = 7,
    kElementExtension = 8,
    kElementEr = 9,
};

enum ExtensionType : int {
    kExtFill = 0,
    kExtFillData = 1,
    kExtDataElement = 2,
    kExtDynamicRange = 11,
    kExtSurround = 12,
    kExtSbr = 13,
    kExtSbrCrc = 14,
};

/// What a channel keeps from frame to frame.
struct PersistentChannel {
    FilterBankState filterBank;
    DrcChannel drc;
    std::unique_ptr<ConcealState> conceal;
    int channelCount = 0; ///< channels of the last good frame (first channel's record only)
    bool sbrPayloadKept = false;
};

/// The SBR payload of the current frame, left for the SBR decoder in the bytes of the access unit.
struct SbrPayloadHolder {
    std::int32_t start = 0; ///< valid bits of the reader at the payload start
    std::int32_t bits = 0;
    bool crc = false;
    int previousElement = -1;
    bool stored = false;
};

struct AncillaryCollector {
    std::uint8_t* buffer = nullptr;
    int size = 0;
    int offsets[kMaxAncillaryElements + 1]{};
    int count = 0;
};

struct SurroundPayload {
    std::uint8_t bytes[kSurroundPayloadBytes]{};
    int fill = 0;
};
} // namespace codec::aac

struct AacDecoder {
    int channels = 0;
    int configuredChannels = 0;
    std::uint32_t framesDecoded = 0;
    std::int32_t accessUnitBits = -1;
    int interleave = 1;
    MpegTransport* transport = nullptr;
    std::uint8_t samplingFrequencyIndex = 0;
    bool frameValid = false;
    std::uint32_t transportFormat = 0;
    std::uint32_t syntaxFlags = 0;
    int elementSequence[7] = {-1, -1, -1, -1, -1, -1, -1};

    std::uint8_t channelMap[2] = {255, 255};
    MpegTransportPce pce;
    AacStreamInfo info;
    int objectType = -1;
    int coreSampleRate = 0;
    int frameLength = 0;
    int epConfig = -1;
    /// The tool library's shared memory section 0: the channels' working side information of the frame
    /// being decoded, channel 0 at its start and channel 1 after it; set up afresh for every frame.
    void* sideInfoSection = nullptr;
    codec::aac::ChannelStream* streams = nullptr;
    std::unique_ptr<codec::aac::PersistentChannel> persistent[codec::aac::kMaxChannels];
    /// The tool library's shared memory section 1: the channels' spectra of the frame being decoded, 1024
    /// coefficients each. The SBR decoder's slot matrix takes the place of both sections once the core's
    /// output is done.
    void* spectrumSection = nullptr;
    codec::aac::BandTables bands;
    std::unique_ptr<codec::aac::HcrState> hcr;
    codec::aac::NoiseState noise;
    codec::aac::ConcealParams conceal;
    codec::aac::DrcState drc;
    codec::aac::SbrPayloadHolder sbr;
    bool sbrPayloadStored = false;
    SbrDecoder* sbrDecoder = nullptr;        ///< created when a configuration or frame needs SBR
    SbrBitstreamHolder* sbrHolder = nullptr; ///< the frame's SBR payload, copied from the access unit
    bool restartPending = false;
    int lowPowerInUse = 0;
    int lowPowerRequested = -1;
    int delaySwitch = 1;
    int surroundOn = 0;
    int surroundMode = 0;
    /// SBR left this frame's QMF-domain output in the surround decoder's rows (no PCM written).
    bool sbrHandedOver = false;
    std::int32_t sbrCoreLevel = kSbrFullCoreLevel;  ///< Q15: the core's concealment level that SBR's high band takes
    std::int32_t lastCoreLevel = kSbrFullCoreLevel; ///< Q15: the core's concealment level of the frame before
    bool surroundDoubleBuffering = true;
    int surroundBufferIndex = 0;
    codec::aac::AncillaryCollector ancillary;
    codec::aac::SurroundPayload surround[2];
    MpsDecoder* mps = nullptr;
};

namespace codec::aac {

::AacDecoder* AacDecoder_CoreOpen(std::uint32_t transportFormat);
void AacDecoder_CoreClose(::AacDecoder* decoder);
int AacDecoder_CoreInit(::AacDecoder* decoder, const MpegTransportConfig* config);
int AacDecoder_DecodeRawDataBlock(::AacDecoder* decoder, int flags, std::int16_t* pcm, int interleave);
/// The SBR payload of bits bits that fills the tail of an error-resilient access unit, stored backwards,
/// goes to the SBR decoder's holder for the element before it; the reader then stands at the unit's end.
void AacDecoder_ReadReversedSbr(::AacDecoder* decoder, KsvBitReader* reader, int previousElement, int bits);

} // namespace codec::aac
