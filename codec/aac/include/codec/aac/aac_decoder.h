#pragma once

#include <cstdint>

#include "ksv/bit_buffer.h"
#include "ksv/system.h"

/// Status codes of the AAC decoder library.
enum AacStatus : int {
    kAacOk = 0,
    kAacOutOfMemory = 2,
    kAacTransportError = 5,
    kAacNotEnoughInput = 0x1001,
    kAacAccessUnitTooShort = 0x1002,
    kAacNullHandle = 0x2001,
    kAacUnsupportedObjectType = 0x2002,
    kAacUnsupportedFrameLength = 0x2003,
    kAacUnsupportedErrorProtection = 0x2004,
    kAacUnsupportedChannelConfig = 0x2007,
    kAacUnsupportedSampleRate = 0x2008,
    kAacSbrInitFailed = 0x2009,
    kAacInvalidParameter = 0x200A,
    kAacUnsupportedFormat = 0x200B,
    kAacConcealedNoInput = 0x4001,
    kAacBitstreamError = 0x4002,
    kAacValueOutOfRange = 0x4004,
    kAacReservedCodebook = 0x4006,
    kAacPredictionNotSupported = 0x4007,
    kAacCouplingNotSupported = 0x4008,
    kAacLfeNotSupported = 0x4009,
    kAacGainControlNotSupported = 0x400A,
    kAacAncillaryNegativeSize = 0x8001,
    kAacAncillaryNoRoom = 0x8002,
    kAacAncillaryTooMany = 0x8003,
    kAacSurroundFailed = 0x9001,
};

/// Flags of AacDecoder_DecodeFrame.
enum AacDecodeFlags : int {
    kAacFlagConceal = 1,      ///< no input: conceal this frame
    kAacFlagDiscardInput = 2, ///< empty the input bit buffer first
    kAacFlagSbrReset = 4,     ///< set internally when the transport asks for an SBR reset
    kAacFlagRestart = 8,      ///< reset concealment, overlap, SBR and MPEG Surround
};

/// Parameter ids of AacDecoder_SetParam and AacDecoder_SetParamData.
enum AacParam : int {
    kAacParamPcmInterleave = 0,
    kAacParamConcealMethod = 3,
    kAacParamFadeOutFrames = 4,
    kAacParamFadeInFrames = 5,
    kAacParamReleaseFrames = 6,
    kAacParamComfortNoiseLevel = 7,
    kAacParamFadeOutTable = 8,
    kAacParamFadeInTable = 9,
    kAacParamDrcBoost = 10,
    kAacParamDrcCut = 11,
    kAacParamDrcTargetLevel = 12,
    kAacParamSurroundOn = 13,
    kAacParamSurroundMode = 14,
    kAacParamSurround5 = 15,
    kAacParamSurround3 = 16,
    kAacParamSurround4 = 17,
    kAacParamLowPower = 18,
    kAacParamTransport1 = 19,
};

/// Information about the stream and the last decoded frame.
struct AacStreamInfo {
    std::int32_t sampleRate = 0;     ///< output rate, Hz
    std::int32_t frameSize = 0;      ///< output samples per channel of the last frame
    std::int32_t numChannels = 0;    ///< output channels of the last frame
    std::int32_t coreSampleRate = 0; ///< Hz
    std::int32_t profile = -1;
    std::int32_t audioObjectType = -1;
    std::int32_t channelConfig = -1;
    std::int32_t bitRate = 0;         ///< bits per second
    std::int32_t coreFrameLength = 0; ///< samples
    std::int32_t extensionObjectType = -1;
    std::uint8_t sbrFlag = 0;
    std::uint8_t psFlag = 0;
    std::uint8_t surroundFlag = 0;
    std::int32_t extensionSampleRate = 0; ///< Hz
    std::int8_t epConfig = -1;
    std::uint8_t sectionDataResilience = 0;
    std::uint8_t scalefactorDataResilience = 0;
    std::uint8_t spectralDataResilience = 0;
};

struct AacDecoder;

/// Creates a decoder for the transport format (0: raw access units); null on failure.
AacDecoder* AacDecoder_Open(std::uint32_t transportFormat);
void AacDecoder_Close(AacDecoder* decoder);
/// Applies an ISO/IEC 14496-3 AudioSpecificConfig.
int AacDecoder_ConfigRaw(AacDecoder* decoder, const std::uint8_t* bytes, std::uint32_t length);
/// Points the decoder at one access unit; the bytes must stay untouched until it is decoded.
int AacDecoder_Fill(AacDecoder* decoder, const std::uint8_t* bytes, std::uint32_t size, int* bytesValid);
/// Syncs a cached bit reader in read mode and appends to its ring as many of the *bytesValid bytes still
/// to be taken (the last ones of bytes[0..size)) as fit; *bytesValid is lowered by the count taken.
void AacDecoder_FeedBitReader(KsvBitReader* reader, const std::uint8_t* bytes, std::uint32_t size, int* bytesValid);
/// Decodes one access unit into pcm (at least 2 x 1920 16-bit samples).
int AacDecoder_DecodeFrame(AacDecoder* decoder, std::int16_t* pcm, int flags);
AacStreamInfo* AacDecoder_GetStreamInfo(AacDecoder* decoder);
int AacDecoder_SetParam(AacDecoder* decoder, int id, std::int32_t value);
int AacDecoder_SetParamData(AacDecoder* decoder, int id, const std::int16_t* values);
int AacDecoder_SetConcealMethod(AacDecoder* decoder, int method);
/// The buffer into which the data elements of each frame are collected.
int AacDecoder_SetAncillaryBuffer(AacDecoder* decoder, std::uint8_t* buffer, int size);
/// Adds the records of the libraries it uses, then its own, to the 29 records; -1 when none is free.
int AacDecoder_GetLibInfo(KsvLibInfo* records);
int AacDecoder_GetAncillaryElement(AacDecoder* decoder, int index, std::uint8_t** data, int* length);
