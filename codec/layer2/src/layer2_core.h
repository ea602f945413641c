#pragma once

// Inside of the Layer II decoder: the parsed header, the input state, the core with its frame data, the
// synthesis, concealment and dynamic range control states.

#include <cstdint>

#include "ksv/bit_buffer.h"
#include "layer2/layer2_decoder.h"

inline constexpr int kLayer2Subbands = 32;
inline constexpr int kLayer2Slots = 36;
inline constexpr int kLayer2MaxChannels = 2;
inline constexpr int kLayer2Granules = 12;
inline constexpr std::uint32_t kLayer2FixedHeaderMask = 0xFFFE0C00; // sync, bit 20, ID, layer, sampling bits

struct Layer2Header {
    std::int32_t sync;
    std::int32_t bit20;
    std::int32_t id;
    std::int32_t layer;
    std::int32_t protection; ///< 1 when a CRC-16 follows the header
    std::int32_t bitRateIndex;
    std::int32_t frequencyIndex;
    std::int32_t padding;
    std::int32_t privateBit;
    std::int32_t mode;
    std::int32_t modeExtension;
    std::int32_t copyright;
    std::int32_t original;
    std::int32_t emphasis;
    std::int32_t valid;
    std::int32_t versionIndex;
    std::int32_t channels;
    std::int32_t sampleRate;
    std::int32_t bitRate;
    std::int32_t frameLengthBits;
    float frameDurationMs;
};

/// Parses a 32-bit header word; an invalid header leaves the record zero.
Layer2Header Layer2Header_Parse(std::uint32_t word, bool dabMode);

struct Layer2Input {
    KsvBitReader reader;
    std::uint32_t status;
    std::uint32_t fixedHeader;
    Layer2Header header;
    std::int32_t endOfStream;
    std::int32_t headerValidBits; ///< the reader's valid bits at the current header's first bit
};

void Layer2Input_Reset(Layer2Input* input);
std::uint32_t Layer2Input_Sync(Layer2Input* input, int dabMode);

struct Layer2FrameInfo {
    std::int32_t channels;
    std::int32_t bitRateIndex;
    std::int32_t frequencyIndex;
    std::int32_t frameLengthBits;
    std::int32_t mode;
    std::int32_t modeExtension;
    std::int32_t headerBits;
    std::int32_t protection;
    std::int32_t mpeg1;
    std::int32_t layer;
    std::int32_t sampleRate;
    std::int32_t bitRate;
};

struct Layer2FrameData {
    std::int32_t allocation[kLayer2MaxChannels][kLayer2Subbands]; ///< quantisation class + 1; 0 = no samples
    std::int32_t scfsi[kLayer2MaxChannels][kLayer2Subbands];
    std::int32_t scaleFactor[kLayer2MaxChannels][kLayer2Subbands][3]; ///< Q31, kept from frame to frame
    std::int32_t grouping[kLayer2MaxChannels][kLayer2Subbands];
    std::int32_t samples[kLayer2MaxChannels][kLayer2Subbands][kLayer2Slots]; ///< Q31 fractions, half the standard's
    std::int32_t c[kLayer2MaxChannels][kLayer2Subbands];
    std::int32_t d[kLayer2MaxChannels][kLayer2Subbands];
    std::int32_t sblimit;
};

struct Layer2Synthesis {
    /// Matrixing output of the last 16 slots, by output sample j: a[j] holds V[j] and b[j] holds V[32 + j] of
    /// each slot (V the standard's 64-value vector of the slot), newest at the index; every value is stored
    /// twice, 16 places apart, so that the 16 slots of a window always lie in one run.
    std::int64_t a[kLayer2MaxChannels][32][32];
    std::int64_t b[kLayer2MaxChannels][32][32];
    std::int32_t index;
};

enum class Layer2ConcealState : std::int32_t { Normal = 0, FirstLost = 1, FadeIn = 2, Muted = 3, FadeOut = 4 };

inline constexpr int kLayer2GainTableSize = 16;
inline constexpr std::int32_t kLayer2KeepValue = 0xFFFE;

struct Layer2Concealment {
    std::int16_t fadeOutGain[kLayer2GainTableSize]; ///< Q15
    std::int16_t fadeInGain[kLayer2GainTableSize];  ///< Q15
    std::int32_t method;                            ///< 1 repetition, 0 muting
    std::int32_t recoveryThreshold;
    std::int16_t fadeOutLength;
    std::int16_t fadeInLength;
    std::int32_t noiseLevel;
    /// The last good frame's subband samples: one of the core's two subband buffers; null stands for silence.
    const std::int32_t (*lastGood)[kLayer2Slots][kLayer2Subbands];
    std::uint32_t noiseSeed;
    std::int32_t gainIndex;
    std::int32_t goodFrames;
    Layer2ConcealState state;
};

struct Layer2Drc {
    std::int32_t scaleMantissa; ///< Q31
    std::int16_t scaleExponent;
    std::int16_t enabled;
    std::uint8_t delayedValue;
    std::uint8_t currentValue;
};

struct Layer2Core {
    /// Requantised subband samples, the standard's / 8: the current frame's buffer and the last good one's.
    std::int32_t subbandBuffers[2][kLayer2MaxChannels][kLayer2Slots][kLayer2Subbands];
    std::int32_t (*subband)[kLayer2Slots][kLayer2Subbands]; ///< the current frame's buffer
    Layer2Synthesis synthesis;
    Layer2FrameInfo info;
    Layer2Input* input;
    Layer2FrameData frame;
    std::int16_t scfCheckPassed;
    std::uint8_t scfCrc[4]; ///< group 0 first
    std::uint8_t fpad[2];   ///< byte L first, then byte L-1
    std::int16_t dabMode;
    std::int16_t padExtraction;
    std::int32_t interleaved;
    std::int32_t ancillaryResult;
    Layer2Concealment concealment;
    std::int32_t ancillaryStartValidBits;
    std::int32_t ancillaryBytes;
    Layer2Drc drc;
};

Layer2Core* Layer2Core_Create(Layer2Input* input, int dabMode, int padExtraction);
void Layer2Core_Free(Layer2Core* core);
void Layer2Core_Reset(Layer2Core* core, int full);
std::uint32_t Layer2Core_SetParam(Layer2Core* core, std::uint32_t id, std::uint32_t value);
std::uint32_t Layer2Core_DecodeFrame(Layer2Core* core, std::int16_t* pcm, int pcmCapacity, int* samples,
                                     std::uint8_t* padBuffer, int padCapacity, int* padBits, int conceal);

/// Requantises a decoded frame, conceals and runs the polyphase synthesis into pcm.
std::uint32_t Layer2Core_Synthesis(Layer2Core* core, std::int16_t* pcm, int decoded, int conceal);
void Layer2Synthesis_Reset(Layer2Synthesis* synthesis);
/// One slot of 32 subband samples per channel into 32 PCM samples per channel.
void Layer2Synthesis_Slot(Layer2Synthesis* synthesis, int channels,
                          const std::int32_t (*subbands)[kLayer2Slots][kLayer2Subbands], int slot, std::int16_t* out0,
                          std::int16_t* out1, int stride);
/// 32-point DCT-II: out[m] = sum over k of in[k] cos(m (2k + 1) pi / 64), in the input's format.
void Layer2Synthesis_Dct32(const std::int32_t* in, std::int32_t* out);

void Layer2Conceal_Init(Layer2Concealment* state);
void Layer2Conceal_Reset(Layer2Concealment* state);
/// Conceals in place; true when the buffer was kept as the last good frame (the next frame needs the other).
bool Layer2Conceal_Apply(Layer2Concealment* state, int channels,
                         std::int32_t (*subbands)[kLayer2Slots][kLayer2Subbands], int good);
std::uint32_t Layer2Conceal_SetParams(Layer2Concealment* state, std::int32_t method, std::int32_t fadeOutLength,
                                      std::int32_t fadeInLength, std::int32_t recoveryThreshold,
                                      std::int32_t noiseLevel);
std::uint32_t Layer2Conceal_SetGainTables(Layer2Concealment* state, const std::int16_t* fadeOut,
                                          const std::int16_t* fadeIn);

void Layer2Drc_Init(Layer2Drc* drc);
std::uint32_t Layer2Drc_SetScale(Layer2Drc* drc, std::uint32_t value);
void Layer2Drc_Apply(Layer2Drc* drc, std::int16_t* pcm, int sampleCount, const std::uint8_t* fpad);
