#pragma once

// MPEG Surround decoder (ISO/IEC 23003-1): turns a mono or stereo downmix and its spatial side information into
// six channels of 16-bit PCM (left, right, centre, LFE, left surround, right surround). One call per block of
// audio; a handle is used by one thread at a time.

#include <cstdint>

#include "ksv/system.h"
#include "surround/residual_stream.h"

struct MpsDecoder;

/// Return codes of the MPEG Surround decoder (0 or small negative numbers).
enum MpsStatus : std::int32_t {
    kMpsOk = 0,
    kMpsPayloadOverflow = -1000,
    kMpsOpenFailed = -999,
    kMpsNullHandle = -998,
    kMpsRefused = -997,
    kMpsBadSampleRate = -994,
    kMpsBadSlots = -993,
    kMpsBadBands = -992,
    kMpsBadTree = -990,
    kMpsBadValue = -989, ///< a configuration value outside the decoder's tables
    kMpsHrtfSet = -988,
    kMpsTttMode = -987,
    kMpsTruncated = -986, ///< a configuration, frame or extension longer than its payload
    kMpsEcBox = -984,
    kMpsEcSet = -983,
    kMpsEcType = -982,
    kMpsBadQuantMode = -981,
    kMpsConfigChanged = -980,
    kMpsParamSets = -979,
    kMpsTempShape = -978,
    kMpsBadSlot = -977, ///< a parameter slot at or past the end of the frame
    kMpsMapError = -976,
    kMpsMapTooManyBands = -975,
    kMpsMatrixTree = -974,
    kMpsDecorrelatorBand = -964, ///< a decorrelator asked to start above hybrid band 134
    kMpsGroupedPcmError = -961,
    kMpsHuffmanError = -960,
};

enum MpsParam : std::uint32_t {
    kMpsParamOperatingMode = 0,
    kMpsParamRealValued = 1,
    kMpsParamTimeDomainInput = 2,
    kMpsParamDownmixCopy = 3,
    kMpsParamBinaural = 4,
    kMpsParamReserved5 = 5,
};

inline constexpr int kMpsOutputChannels = 6;
inline constexpr int kMpsQmfRows = 38;
/// Longest block of one call, in samples per channel (36 slots of 64).
inline constexpr int kMpsMaxFrameSize = 2304;

/// 0, or kMpsOpenFailed; on a non-zero result the caller closes the handle.
std::int32_t MpsDecoder_Open(MpsDecoder** handle);
void MpsDecoder_Close(MpsDecoder** handle);
/// The reader of residual channel streams, handed over by whoever opens the decoder (the AAC decoder's
/// AacResidual_ReadChannelStream). Without one, a frame that carries residual signals is refused as damaged.
void MpsDecoder_SetResidualReader(MpsDecoder* handle, MpsResidualReader reader);
/// Row k of each array points at element 128 k of the handle's QMF-domain input buffers. With time-domain input
/// off (kMpsParamTimeDomainInput 0) a block of n slots is read from them: row k holds slot k, band b of downmix
/// channel c at element 2 b + c, at the scale of the decoder's own QMF analysis of the same PCM; rows n .. n + 5
/// hold the six slots after the block, whose QMF bands 0..2 are read ahead. Imaginary rows are not read in
/// real-valued processing.
std::int32_t MpsDecoder_GetQmfBuffers(MpsDecoder* handle, std::int32_t* realRows[kMpsQmfRows],
                                      std::int32_t* imagRows[kMpsQmfRows]);
/// After a loss of synchronisation: the next block needs a configuration again.
void MpsDecoder_Reset(MpsDecoder* handle);
/// data: the side information of this block (a type byte, then the payload), *bits its length in bits (decremented
/// by the bits consumed). pcm: in the downmix (*channels channels of *frameSize samples), out six channels of
/// *frameSize samples; the buffer holds 6 x *frameSize samples. interleaved: 1 channels interleaved, 0 one
/// channel after the other. The sample rate is not used.
std::int32_t MpsDecoder_DecodeFrame(MpsDecoder* handle, const std::uint8_t* data, int* bits, std::int16_t* pcm,
                                    int sampleRate, int* channels, int* frameSize, int interleaved);
std::int32_t MpsDecoder_SetParam(MpsDecoder* handle, std::uint32_t id, int value);
int MpsDecoder_GetLibInfo(KsvLibInfo* records);
