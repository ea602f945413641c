#pragma once

// The DAB+ decoder: one handle decodes one audio sub-channel, DAB (MPEG-1/2 Layer II) or DAB+ (AAC in
// Reed-Solomon protected superframes), from its raw 24 ms logical frames to 16-bit PCM. Every call decodes at
// most one Layer II frame or one access unit and returns its PCM, its PAD and the stream information.
// A handle is used by one thread at a time.

#include <cstdint>

#include "ksv/system.h"

struct DABplusDecoder;

/// Status codes of the DAB+ decoder.
enum DABplusStatus : std::int32_t {
    kDABplusOk = 0,
    kDABplusNeedMoreInput = 1,
    kDABplusUnknownParameter = 2,
    kDABplusParameterRejected = 3,
    kDABplusOutOfMemory = 0x1001,
    kDABplusBadSubchannelIndex = 0x1002,
    kDABplusUnsupportedStream = 0x2001,
    kDABplusNullHandle = 0x2002,
    kDABplusInvalidArgument = 0x2003,
    kDABplusPcmBufferTooSmall = 0x2004,
    kDABplusSuperframeError = 0x2005,
    kDABplusCoreDecoderError = 0x2006,
    kDABplusUnsupportedConfiguration = 0x2007,
    kDABplusSubDecoderFailure = 0x2009,
};

/// Stream kinds of DABplusStreamInfo::mode.
enum DABplusMode : std::int32_t {
    kDABplusModeUnknown = 0,
    kDABplusModeLayer2 = 1,
    kDABplusModeAacLc = 2,
    kDABplusModeAacSbr = 3,
    kDABplusModeAacSbrPs = 4,
};

/// Ids of DABplusDecoder_SetParam (tables: DABplusDecoder_SetParamData). Each is kept and replayed into the
/// AAC or Layer II decoder that the stream needs, also one created later.
enum DABplusParam : std::int32_t {
    kDABplusParamInterleaved = 0,           ///< 1 interleaved PCM (default), 0 planar
    kDABplusParamSyncLossThreshold = 1,     ///< bad units in a row before sync is dropped; negative: never
    kDABplusParamAacFadeOutFrames = 2,      ///< AAC concealment, 0..15
    kDABplusParamAacFadeInFrames = 3,       ///< 0..15
    kDABplusParamAacReleaseFrames = 4,      ///< good frames after muting before the fade-in, 0..31
    kDABplusParamAacComfortNoiseLevel = 5,  ///< 0..127
    kDABplusParamAacFadeOutTable = 6,       ///< 16 values (SetParamData)
    kDABplusParamAacFadeInTable = 7,        ///< 16 values (SetParamData)
    kDABplusParamLayer2FadeOutFrames = 8,   ///< Layer II concealment, 0..15
    kDABplusParamLayer2FadeInFrames = 9,    ///< 0..15
    kDABplusParamLayer2RecoveryFrames = 10, ///< 0..31
    kDABplusParamLayer2NoiseLevel = 11,     ///< 0..127
    kDABplusParamLayer2FadeOutTable = 12,   ///< 16 values (SetParamData)
    kDABplusParamLayer2FadeInTable = 13,    ///< 16 values (SetParamData)
    kDABplusParamAacDrcBoost = 14,          ///< dynamic-range boost in 127ths
    kDABplusParamAacDrcCut = 15,            ///< dynamic-range cut in 127ths
    kDABplusParamAacTargetLevel = 16,       ///< target reference level; negative: no normalisation
    kDABplusParamLayer2Drc = 17,            ///< dynamic range control from F-PAD, 0 off .. 127 full
    kDABplusParamSurround = 18,             ///< MPEG Surround on (1) or off (0)
    kDABplusParamSurroundMode = 19,         ///< MPEG Surround operating mode, -1..3
    kDABplusParamSurround5 = 20,            ///< MPEG Surround parameter 5, 0..7
    kDABplusParamSurround3 = 21,            ///< MPEG Surround parameter 3, 0 or 1
    kDABplusParamLowPower = 22,             ///< low-power processing in MPEG Surround and SBR
};

inline constexpr int kDABplusMaxAus = 6;
inline constexpr int kDABplusPadBytes = 200;
inline constexpr int kDABplusLogicalFrameMs = 24;
inline constexpr int kDABplusMaxSubchannelIndex = 48;

/// The access units of the current superframe, or the current Layer II frame (AU count 1).
struct DABplusAUTable {
    const std::uint8_t* au[kDABplusMaxAus];
    std::int32_t length[kDABplusMaxAus]; ///< bytes without the CRC; 0 = AU lost
    std::int32_t count;                  ///< 0 nothing new; 1 a Layer II frame; 2, 3, 4 or 6 DAB+ AUs
    std::int32_t configurationCounter;   ///< raised whenever the stream's header changes
};

struct DABplusStreamInfo {
    std::int32_t mode; ///< DABplusMode
    std::int32_t channels;
    std::int32_t sampleRate;
    std::int32_t bitRate;
    std::int32_t frameLength; ///< samples per channel delivered by this call
    std::int32_t configurationLength;
    std::uint8_t configuration[32]; ///< DAB+: the AudioSpecificConfig; Layer II: none
    std::uint8_t surroundConfiguration;
    const std::uint8_t* pad;
    std::int32_t padLength;
    std::int32_t secondPadLength; ///< always 0
    std::uint8_t synchronised;
    std::uint8_t configurationChanges;
    std::uint8_t unitInfoValid;
    std::uint8_t unitOk;
    std::uint8_t goodAusAfterFailedCorrection;
    std::uint8_t concealed;
    std::uint8_t allAusDelivered;
    std::uint8_t auLoss[kDABplusMaxAus];
    std::uint8_t firecodeOk;
    std::uint8_t firecodeCorrected;
    std::uint8_t firecodeFailed;
    std::uint8_t ausRecovered;
    std::uint8_t rsOk;
    std::uint8_t rsCodewords;
    std::uint8_t rsCodewordsTouched;
    std::uint8_t rsCorrectedCodewords;
    std::uint8_t rsFailedCodewords;
    std::uint16_t rsCorrectedSymbols;
    std::uint8_t rsPaddingViolations;
};

/// 24 x n bytes for n from 1 to 48, else 0.
std::int32_t DABplusDecoder_GetFrameSize(std::int32_t n);
/// n = sub-channel bit rate / 8 kbit/s.
std::int32_t DABplusDecoder_Open(DABplusDecoder** handle, std::int32_t n);
std::int32_t DABplusDecoder_SetParam(DABplusDecoder* handle, std::int32_t id, std::int32_t value);
std::int32_t DABplusDecoder_SetParamData(DABplusDecoder* handle, std::int32_t id, const std::int16_t* values);
/// Decodes at most one unit. frames: whole 24 ms frames at input (in), decremented by those taken (out);
/// pcmBytes: size of pcm in bytes; samples: 16-bit samples written, all channels.
std::int32_t DABplusDecoder_DecodeFrame(DABplusDecoder* handle, const std::uint8_t* input, std::int32_t* frames,
                                        std::int16_t* pcm, std::int32_t pcmBytes, std::int32_t* samples,
                                        DABplusStreamInfo** info);
std::int32_t DABplusDecoder_GetAUTable(DABplusDecoder* handle, const DABplusAUTable** table, std::int32_t* index);
std::int32_t DABplusDecoder_Reset(DABplusDecoder* handle, std::int32_t n);
std::int32_t DABplusDecoder_Close(DABplusDecoder** handle);
std::int32_t DABplusDecoder_GetLibInfo(KsvLibInfo* records);
std::int32_t DABplusDecoder_CheckCapabilities(const KsvLibInfo* records);
/// AUs per superframe from the superframe header's third byte; 0 for a null pointer.
std::int32_t DABplusDecoder_GetNrAUsPerSuperframe(const std::uint8_t* headerByte);
