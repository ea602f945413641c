#pragma once

// MPEG-1 and MPEG-2 (lower sampling frequencies) Audio Layer II decoder (ISO/IEC 11172-3, ISO/IEC 13818-3)
// with the DAB additions of ETSI EN 300 401: scale-factor CRC, F-PAD and dynamic range control. It decodes one
// frame per call into 16-bit PCM and hands the frame's ancillary bytes (the PAD) to the caller.
// A handle is used by one thread at a time.

#include <cstdint>

#include "ksv/system.h"

struct Layer2Decoder;

/// Status words: the top two bits give the class (00 success, 01 information, 10 warning, 11 error).
enum Layer2Status : std::uint32_t {
    kLayer2Ok = 0,
    kLayer2Concealed = 0x41010001,
    kLayer2NotSynchronised = 0x81010001,
    kLayer2SyncLost = 0x81010002,
    kLayer2FrameIncomplete = 0x81010003,
    kLayer2EndOfStream = 0x81010004,
    kLayer2InvalidParameter = 0xC0000001,
    kLayer2NoHandle = 0xC0000003,
    kLayer2NotLayer2 = 0xC1010002,
    kLayer2BufferTooSmall = 0xC1010003,
    kLayer2UnsupportedRate = 0xC1010004,
    kLayer2NoAllocationTable = 0xC1010005,
    kLayer2SurroundFailed = 0xC1010006,
};

/// Class of a status word: 0 success, 1 information, 2 warning, 3 error.
constexpr int Layer2Status_Class(std::uint32_t status)
{
    return static_cast<int>(status >> 30);
}

/// True for the classes that deliver PCM (success and information).
constexpr bool Layer2Status_DeliversPcm(std::uint32_t status)
{
    return Layer2Status_Class(status) <= 1;
}

enum Layer2Param : std::uint32_t {
    kLayer2ParamInterleaved = 0,
    kLayer2ParamConcealMethod = 1,
    kLayer2ParamFadeOutLength = 2,
    kLayer2ParamFadeInLength = 3,
    kLayer2ParamRecoveryFrames = 4,
    kLayer2ParamNoiseLevel = 5,
    kLayer2ParamFadeOutTable = 6,
    kLayer2ParamFadeInTable = 7,
    kLayer2ParamDrc = 8,
    kLayer2ParamSurround = 9,
    kLayer2ParamSurroundMode = 10,
    kLayer2ParamSurround5 = 11,
    kLayer2ParamSurroundDownmix = 12,
    kLayer2ParamSurroundBinaural = 13,
    kLayer2ParamSurroundRealValued = 14,
};

inline constexpr int kLayer2FrameSamples = 1152;
inline constexpr int kLayer2MinPadCapacity = 200;
inline constexpr int kLayer2MaxSurroundChannels = 6;

struct Layer2StreamInfo {
    std::int32_t layer;
    std::int32_t versionIndex; ///< 0 MPEG-1, 1 MPEG-2 lower sampling frequencies
    std::int32_t bitRate;      ///< bit/s
    std::int32_t bitRateIndex;
    std::int32_t channels;
    std::int32_t sampleRate;
    std::int32_t outputChannels;
    std::int32_t outputSampleRate;
    std::int32_t bitsPerSample;
    std::int32_t frameLengthBits;
    float frameDurationMs;
    std::int32_t concealed;
    std::int32_t padding;
    std::int32_t mode; ///< 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    std::int32_t modeExtension;
    std::int32_t protection;
    std::int32_t copyright;
    std::int32_t original;
    std::int32_t privateBit;
    std::int32_t emphasis;
};

/// The first two arguments are reserved. Null when out of memory.
Layer2Decoder* Layer2Decoder_Open(int reserved1, int reserved2, int dabMode, int padExtraction);
void Layer2Decoder_Close(Layer2Decoder** handle);
void Layer2Decoder_Flush(Layer2Decoder* handle);
/// Reads the next frames from the caller's bytes, without copying: they must stay unchanged until decoded.
/// Only the byteCount bytes given are ever read. *byteCount becomes 0.
void Layer2Decoder_Fill(Layer2Decoder* handle, const std::uint8_t* bytes, int bufferSize, int* byteCount);
/// pcmCapacity in samples; *padBits receives 8 x the PAD bytes copied. With surround on, every frame read sets
/// *mpsPresent to 1 when its ancillary field carried side information and to 0 when it carried none; a concealed
/// frame or a payload that fails its CRC leaves it as it was.
std::uint32_t Layer2Decoder_DecodeFrame(Layer2Decoder* handle, std::int16_t* pcm, int pcmCapacity, int* samples,
                                        std::uint8_t* padBuffer, int padCapacity, int* padBits, int conceal,
                                        std::uint8_t* mpsPresent);
const Layer2StreamInfo* Layer2Decoder_GetStreamInfo(const Layer2Decoder* handle);
std::uint32_t Layer2Decoder_SetParam(Layer2Decoder* handle, std::uint32_t id, std::uint32_t value);
std::uint32_t Layer2Decoder_SetParamData(Layer2Decoder* handle, int id, const std::int16_t* values);
int Layer2Decoder_GetLibInfo(KsvLibInfo* records);
int Layer2Decoder_GetFreeBits(Layer2Decoder* handle);
int Layer2Decoder_GetBytesLeft(Layer2Decoder* handle);
int Layer2Decoder_SignalEndOfStream(Layer2Decoder* handle);
int Layer2Decoder_IsEndOfStream(const Layer2Decoder* handle);
