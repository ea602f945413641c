#pragma once

// The DAB+ decoder handle, shared by the decoder's Layer II and AAC paths.

#include <cstdint>

#include "dabplus/dabplus_decoder.h"
#include "parser.h"

struct Layer2Decoder;
struct AacDecoder;

inline constexpr int kDABplusTableValues = 16;

/// Parameter values kept for replay into sub-decoders created later; negative = not set.
struct DABplusStoredParams {
    std::int32_t interleaved = 1;                         // id 0
    std::int32_t aacConceal[4] = {-1, -1, -1, -1};        // ids 2 to 5
    std::int16_t aacFadeOutTable[kDABplusTableValues];    // id 6
    std::int16_t aacFadeInTable[kDABplusTableValues];     // id 7
    std::int16_t aacDrcBoost = -1;                        // id 14
    std::int16_t aacDrcCut = -1;                          // id 15
    std::int16_t aacReferenceLevel = -2;                  // id 16; set when -1 or more
    std::int32_t layer2Conceal[4] = {-1, -1, -1, -1};     // ids 8 to 11
    std::int16_t layer2FadeOutTable[kDABplusTableValues]; // id 12
    std::int16_t layer2FadeInTable[kDABplusTableValues];  // id 13
    std::int16_t layer2Drc = -1;                          // id 17
    std::int8_t lowPower = -1;                            // id 22
    std::int8_t surround[4] = {-1, -1, -1, -1};           // ids 18 to 21
};

struct DABplusDecoder {
    DABplusParser* parser;
    AacDecoder* aac;
    std::int32_t aacRestartPending;
    Layer2Decoder* layer2;
    std::int32_t layer2FlushPending;
    DABplusAUTable auTable;
    std::int32_t lastParserStatus;
    std::int32_t lastSubDecoderStatus;
    std::uint32_t lastLayer2Status;
    std::int32_t minimumPcmBytes;
    std::int32_t subchannelIndex;
    std::int32_t configurationSeen;
    std::uint8_t pad[kDABplusPadBytes];
    DABplusStreamInfo* info;
    DABplusStoredParams params;
    std::int32_t auIndex;
};

/// Decodes the current DAB+ access unit into pcm (room for pcmSamples); the call's status.
std::int32_t DABplusDecoder_DecodeAacUnit(DABplusDecoder* h, std::int16_t* pcm, std::int32_t pcmSamples,
                                          std::int32_t* samples);
/// Closes the AAC decoder when there is one.
void DABplusDecoder_CloseAac(DABplusDecoder* h);
/// Closes the Layer II decoder when there is one.
void DABplusDecoder_CloseLayer2(DABplusDecoder* h);
