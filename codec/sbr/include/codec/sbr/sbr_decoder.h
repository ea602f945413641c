#pragma once

// The SBR decoder library: spectral band replication and parametric stereo (ISO/IEC 14496-3, 4.6.18 and
// 8.6.4) behind the AAC decoder. The AAC decoder copies each frame's SBR payload into a bitstream holder
// and, once the core has written its PCM, SbrDecoder_Apply replaces that PCM in place by PCM at the SBR
// output rate; a mono element always comes out as two channels.

#include <cstdint>

#include "ksv/bit_buffer.h"
#include "ksv/system.h"

struct SbrDecoder;
struct SbrBitstreamHolder;

enum SbrStatus : int {
    kSbrOk = 0,
    kSbrPsCreateFailed = 12,
    kSbrNullHandle = 13,
    kSbrOutOfMemory = 14,
    kSbrPayloadError = 15,
    kSbrUnsupported = 16,
    kSbrInvalidParameter = 17,
};

enum SbrParam : int {
    kSbrParamDelayPayload = 0, ///< 0 or 1: decode each payload with the core frame that follows it
    kSbrParamLowPower = 1,     ///< 1: real-valued processing requested
};

/// Largest SBR payload kept, in bytes.
inline constexpr int kSbrPayloadBytes = 512;

int SbrDecoder_Open(SbrDecoder** handle);
int SbrDecoder_Close(SbrDecoder** handle);

/// Sets up (or re-uses) the element for the channel configuration: elementIds[0] is the first element's
/// id (0 SCE, 1 CPE, 3 LFE). outputSampleRate 0 means twice the core rate. lowDelayConfig is unused
/// (null). Result 0, 12, 14 or 16.
int SbrDecoder_InitElement(SbrDecoder* handle, std::uint32_t coreSampleRate, std::uint32_t outputSampleRate,
                           int coreFrameLength, int lowPower, int audioObjectType, const void* lowDelayConfig,
                           const std::uint8_t* elementIds, int restart);

int SbrDecoder_SetParam(SbrDecoder* handle, int id, std::int32_t value);

/// The core's level when its concealment holds nothing down (Q15 one).
inline constexpr std::int32_t kSbrFullCoreLevel = 32767;

/// The level (Q15, 0..kSbrFullCoreLevel) at which the core outputs the frame that the next SbrDecoder_Apply
/// processes: the high band's energies are scaled by its square, so that the high band follows a core that
/// its concealment has muted or is fading in again. The full level, set at opening, leaves them as they are.
void SbrDecoder_SetCoreLevel(SbrDecoder* handle, std::int32_t level);

/// Every element waits for a new header again and conceals until it comes.
void SbrDecoder_ResetElements(SbrDecoder* handle);

/// Decodes the frame's payload and replaces the core PCM in pcm (coreFrameLength samples per channel) by
/// the SBR output. outputOrder gives the output position of each channel; interleaved selects interleaved
/// or planar buffers (planar channel n then starts at n x 2 x coreFrameLength). Result 0, 15 or 16.
int SbrDecoder_Apply(SbrDecoder* handle, SbrBitstreamHolder* holder, std::int16_t* pcm, int* channels,
                     int* outputSampleRate, const std::uint8_t* outputOrder, int interleaved, int payloadValid,
                     int* psActive);

SbrBitstreamHolder* SbrDecoder_CreateBitstreamHolder();
void SbrDecoder_FreeBitstreamHolder(SbrBitstreamHolder** holder);
void SbrDecoder_ResetBitstreamHolder(SbrBitstreamHolder* holder);

/// Copies an SBR extension payload of *bits bits from the AAC reader (which moves past it); *bits becomes
/// 0. Result 0; 15 when it cannot be stored (holder full, element id other than 0 or 1, 4096 bits or more,
/// elementIndex other than 0); 16 for an object type without SBR.
int SbrDecoder_StorePayload(SbrBitstreamHolder* holder, KsvBitReader* reader, int* bits, int crcPresent,
                            std::uint32_t elementId, int elementIndex, int audioObjectType);

/// The reversed payload of DRM-style access units: the SBR payload of bits bits fills the end of the
/// unit, stored backwards; it is copied (at most 512 bytes) with each byte's bit order reversed. The
/// CRC flag is set. Result 0 (also for bits < 1, nothing stored) or 15 (element id, holder full).
int SbrDecoder_ParseExtension(SbrBitstreamHolder* holder, KsvBitReader* reader, std::uint32_t elementId, int bits);

/// Rows of the surround decoder (38 real and 38 imaginary row pointers, two channels interleaved in
/// 32-bit words) that take the next frame's QMF-domain output instead of a synthesis: no PCM is written
/// for that frame. Result 0, also without an element.
int SbrDecoder_SetQmfBuffers(SbrDecoder* handle, std::int32_t* const* realRows, std::int32_t* const* imagRows);

/// Whether the holder carries a payload of this frame.
int SbrDecoder_HolderHasPayload(const SbrBitstreamHolder* holder);

/// Dynamic range control in the QMF domain: the band gains (Q31 mantissas with a common exponent) of the
/// next frame for channel 0 or 1, with their interpolation scheme, window sequence (2: eight short) and
/// band tops (units of 4 lines). Result 0 (also for a channel that does not exist), 13 or 17.
int SbrDecoder_DrcFeed(SbrDecoder* handle, int channel, int numBands, const std::int32_t* gains, int exponent,
                       int scheme, int windowSequence, const std::uint16_t* bandTop);
/// This frame carries no dynamic range control for the channel; a null handle is accepted.
struct SbrQmfGain;
SbrQmfGain* SbrDecoder_DrcDisable(SbrDecoder* handle, int channel);

int SbrDecoder_GetLibInfo(KsvLibInfo* records);
