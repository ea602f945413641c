#include "layer2/layer2_decoder.h"

#include <cstring>

#include "codec/aac/residual_stream.h"
#include "ksv/system.h"
#include "layer2_core.h"
#include "surround/mps_decoder.h"
#include "surround_payload.h"

struct Layer2Decoder {
    std::int32_t dabMode;
    std::int32_t padExtraction;
    Layer2StreamInfo info;
    Layer2Input input;
    Layer2Core* core;
    MpsDecoder* surround;
    std::int16_t endOfStreamReached;
    std::uint8_t surroundEnabled;
    std::uint8_t surroundMode;
    Layer2SurroundPayload payload;
};

namespace {

constexpr int kInputRingBytes = 2048;

void fillStreamInfo(Layer2Decoder* d, std::uint32_t result, int outputChannels)
{
    const Layer2Header& h = d->input.header;
    Layer2StreamInfo& info = d->info;
    info.layer = 2;
    info.versionIndex = h.versionIndex;
    info.bitRate = h.bitRate;
    info.bitRateIndex = h.bitRateIndex;
    info.channels = h.channels;
    info.sampleRate = h.sampleRate;
    info.outputChannels = outputChannels;
    info.outputSampleRate = h.sampleRate;
    info.bitsPerSample = 16;
    info.frameLengthBits = h.frameLengthBits;
    info.frameDurationMs = h.frameDurationMs;
    info.concealed = result == kLayer2Concealed ? 1 : 0;
    info.padding = h.padding;
    info.mode = h.mode;
    info.modeExtension = h.modeExtension;
    info.protection = h.protection;
    info.copyright = h.copyright;
    info.original = h.original;
    info.privateBit = h.privateBit;
    info.emphasis = h.emphasis;
}

// The side information goes to the MPEG Surround decoder, which upmixes the PCM in place and reports its
// output channels.
std::uint32_t handOverToSurround(Layer2Decoder* d, std::int16_t* pcm, std::int32_t* bits, int* channels)
{
    int frameSize = kLayer2FrameSamples;
    const int interleaved = d->core->interleaved;
    const std::int32_t status = MpsDecoder_DecodeFrame(d->surround, d->payload.bytes, bits, pcm,
                                                       d->input.header.sampleRate, channels, &frameSize, interleaved);
    return status == kMpsOk ? kLayer2Ok : kLayer2SurroundFailed;
}

std::uint32_t forwardToSurround(Layer2Decoder* d, std::uint32_t mpsId, std::int32_t value)
{
    if (d->surround == nullptr)
        return kLayer2NoHandle;
    MpsDecoder_SetParam(d->surround, mpsId, value); // its answer is not passed on
    return kLayer2Ok;
}

} // namespace

Layer2Decoder* Layer2Decoder_Open(int, int, int dabMode, int padExtraction)
{
    auto* d = static_cast<Layer2Decoder*>(KsvTools_AlignedCalloc(sizeof(Layer2Decoder), 8));
    if (d == nullptr)
        return nullptr;
    d->dabMode = dabMode;
    d->padExtraction = padExtraction;
    Layer2Input_Reset(&d->input);
    d->core = Layer2Core_Create(&d->input, dabMode, padExtraction);
    if (d->core == nullptr || MpsDecoder_Open(&d->surround) != kMpsOk ||
        MpsDecoder_SetParam(d->surround, kMpsParamTimeDomainInput, 1) != kMpsOk) {
        Layer2Decoder_Close(&d);
        return nullptr;
    }
    MpsDecoder_SetResidualReader(d->surround, AacResidual_ReadChannelStream);
    Layer2Decoder_Flush(d);
    return d;
}

void Layer2Decoder_Close(Layer2Decoder** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    MpsDecoder_Close(&(*handle)->surround);
    Layer2Core_Free((*handle)->core);
    KsvTools_AlignedFree(*handle);
    *handle = nullptr;
}

void Layer2Decoder_Flush(Layer2Decoder* d)
{
    if (d == nullptr)
        return;
    d->endOfStreamReached = 0;
    const std::int32_t endOfStream = d->input.endOfStream;
    Layer2Input_Reset(&d->input);
    d->input.endOfStream = endOfStream;
    Layer2Core_Reset(d->core, 1);
}

void Layer2Decoder_Fill(Layer2Decoder* d, const std::uint8_t* bytes, int bufferSize, int* byteCount)
{
    if (d == nullptr || byteCount == nullptr)
        return;
    const int count = bytes != nullptr && *byteCount > 0 ? *byteCount : 0;
    const auto size = static_cast<std::uint32_t>(bufferSize > 0 ? bufferSize : kInputRingBytes);
    KsvTools_BitReaderInit(&d->input.reader, bytes, size, 8 * count, kKsvBitRead);
    *byteCount = 0;
}

std::uint32_t Layer2Decoder_DecodeFrame(Layer2Decoder* d, std::int16_t* pcm, int pcmCapacity, int* samples,
                                        std::uint8_t* padBuffer, int padCapacity, int* padBits, int conceal,
                                        std::uint8_t* mpsPresent)
{
    if (samples != nullptr)
        *samples = 0;
    if (padBits != nullptr)
        *padBits = 0;
    if (d == nullptr)
        return kLayer2NoHandle;
    if (!conceal) {
        const std::uint32_t sync = Layer2Input_Sync(&d->input, d->dabMode);
        if (!Layer2Status_DeliversPcm(sync)) {
            if (sync == kLayer2EndOfStream)
                d->endOfStreamReached = 1;
            if (sync == kLayer2SyncLost) {
                Layer2Core_Reset(d->core, 1);
                MpsDecoder_Reset(d->surround);
            }
            return sync;
        }
    }
    if (d->surroundEnabled && pcmCapacity < kLayer2MaxSurroundChannels * kLayer2FrameSamples)
        return kLayer2BufferTooSmall; // the upmix may write up to six channels

    std::uint32_t result =
        Layer2Core_DecodeFrame(d->core, pcm, pcmCapacity, samples, padBuffer, padCapacity, padBits, conceal);
    int outputChannels = d->input.header.channels;
    if (d->surroundEnabled && Layer2Status_DeliversPcm(result)) {
        d->payload.bits = 0;
        if (!conceal) {
            const SurroundSearch found = Layer2Surround_Extract(&d->input.reader, d->core->ancillaryStartValidBits,
                                                                d->core->ancillaryBytes, &d->payload);
            if (found == SurroundSearch::CrcMismatch)
                result = kLayer2Concealed;
            // Each frame read tells whether the stream still carries side information; a damaged payload, like a
            // concealed frame, tells nothing.
            if (found != SurroundSearch::CrcMismatch && mpsPresent != nullptr)
                *mpsPresent = found == SurroundSearch::Found ? 1 : 0;
        }
        std::int32_t bits = d->payload.bits;
        if (handOverToSurround(d, pcm, &bits, &outputChannels) != kLayer2Ok)
            result = kLayer2SurroundFailed;
    }
    fillStreamInfo(d, result, outputChannels);
    if (Layer2Status_DeliversPcm(result) && samples != nullptr)
        *samples = outputChannels * kLayer2FrameSamples;
    return result;
}

const Layer2StreamInfo* Layer2Decoder_GetStreamInfo(const Layer2Decoder* d)
{
    return d == nullptr ? nullptr : &d->info;
}

std::uint32_t Layer2Decoder_SetParam(Layer2Decoder* d, std::uint32_t id, std::uint32_t value)
{
    if (d == nullptr)
        return kLayer2NoHandle;
    const auto v = static_cast<std::int32_t>(value);
    switch (id) {
    case kLayer2ParamSurround:
        if (value > 1)
            return kLayer2InvalidParameter;
        d->surroundEnabled = static_cast<std::uint8_t>(value);
        return kLayer2Ok;
    case kLayer2ParamSurroundMode:
        if (v < -1 || v > 3)
            return kLayer2InvalidParameter;
        if (d->surround != nullptr && MpsDecoder_SetParam(d->surround, kMpsParamOperatingMode, v) == kMpsOk)
            d->surroundMode = static_cast<std::uint8_t>(v);
        return d->surround == nullptr ? kLayer2NoHandle : kLayer2Ok;
    case kLayer2ParamSurround5:
        return value > 7 ? kLayer2InvalidParameter : forwardToSurround(d, kMpsParamReserved5, v);
    case kLayer2ParamSurroundDownmix:
        return value > 1 ? kLayer2InvalidParameter : forwardToSurround(d, kMpsParamDownmixCopy, v);
    case kLayer2ParamSurroundRealValued:
        return value > 1 ? kLayer2InvalidParameter : forwardToSurround(d, kMpsParamRealValued, v);
    case kLayer2ParamSurroundBinaural:
        return forwardToSurround(d, kMpsParamBinaural, v);
    default:
        return Layer2Core_SetParam(d->core, id, value);
    }
}

std::uint32_t Layer2Decoder_SetParamData(Layer2Decoder* d, int id, const std::int16_t* values)
{
    if (d == nullptr)
        return kLayer2NoHandle;
    if (values == nullptr)
        return kLayer2InvalidParameter;
    if (id == kLayer2ParamFadeOutTable)
        return Layer2Conceal_SetGainTables(&d->core->concealment, values, nullptr);
    if (id == kLayer2ParamFadeInTable)
        return Layer2Conceal_SetGainTables(&d->core->concealment, nullptr, values);
    return kLayer2InvalidParameter;
}

int Layer2Decoder_GetLibInfo(KsvLibInfo* records)
{
    if (records == nullptr)
        return -1;
    MpsDecoder_GetLibInfo(records);
    KsvTools_GetLibInfo(records);
    KsvLibInfo* record = KsvTools_LibInfoFindFree(records);
    if (record == nullptr)
        return -1;
    KsvTools_LibInfoFill(record, kKsvModuleLayer2, "Layer-2 Decoder Lib", "17:12:23", 1, 1, 2, 27);
    return 0;
}

int Layer2Decoder_GetFreeBits(Layer2Decoder* d)
{
    return KsvTools_BitReaderGetFreeBits(&d->input.reader);
}

int Layer2Decoder_GetBytesLeft(Layer2Decoder* d)
{
    return KsvTools_BitReaderGetValidBits(&d->input.reader) / 8;
}

int Layer2Decoder_SignalEndOfStream(Layer2Decoder* d)
{
    d->input.endOfStream = 1;
    return 1;
}

int Layer2Decoder_IsEndOfStream(const Layer2Decoder* d)
{
    return d->endOfStreamReached;
}
