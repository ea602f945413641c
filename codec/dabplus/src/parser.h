#pragma once

// The DAB+ superframe parser: buffers the 24 ms logical frames of a sub-channel and finds its framing, either
// MPEG-1/2 Layer II frames (EN 300 401) or DAB+ audio superframes of five frames (TS 102 563), which it
// corrects and splits into the decoder's AU table.

#include <cstdint>

#include "dabplus/dabplus_decoder.h"
#include "ksv/rs_codec.h"
#include "superframe.h"

enum DABplusParserStatus : std::int32_t {
    kDABplusParserOk = 0,
    kDABplusParserLibInfoFull = 1,
    kDABplusParserNullArray = 18,
    kDABplusParserBadIndex = 20,
    kDABplusParserNeedFrames = 21,
};

enum class ParserSyncState : std::int32_t { Searching = 0, Layer2 = 1, DabPlus = 2 };

inline constexpr int kParserBufferBytes = 2880; // 120 x 24: one superframe for n up to 24
inline constexpr int kParserSyncLossThreshold = 4;

struct DABplusParserHeader {
    std::int32_t synchronised;
    std::int32_t streamKind; ///< DABplusMode
    DABplusUnitRecord unit;
};

struct DABplusParser {
    std::uint8_t* frameBuffer;
    ParserSyncState syncState;
    std::uint8_t layer2Header[4];
    KsvRsCodec* rs;
    std::int16_t headerByte; ///< third byte of the last good superframe header; -1 when not known
    std::int32_t syncLossThreshold;
    std::int32_t badUnits;
    std::int32_t framesInBuffer;
    std::int32_t n;
    std::int32_t frameSize;
    std::int32_t framesPerUnit;
    std::int32_t unitStart;
    /// Frames per Layer II frame of a stream whose sync was lost to damage, while the search for it runs; 0
    /// otherwise. Each frame period of the search then yields an empty AU, so that the decoder conceals it.
    std::int32_t lostFramesPerUnit;
    std::int32_t framesSinceLost; ///< frames the search took since its last empty AU
    DABplusParserHeader* header;
};

/// Creates the parser into *parser; 20 for a bad n. A failed allocation leaves *parser null and returns 0.
std::int32_t DABplusParser_Open(DABplusParser** parser, std::int32_t n);
std::int32_t DABplusParser_Reset(DABplusParser* parser, std::int32_t n);
void DABplusParser_SetSyncLossThreshold(DABplusParser* parser, std::int32_t value);
std::int32_t DABplusParser_Parse(DABplusParser* parser, const std::uint8_t* input, std::int32_t* frames,
                                 DABplusAUTable* table);
/// The stream's configuration bytes: the Layer II header (4) or the AudioSpecificConfig (2 or 4); 0 when none.
std::int32_t DABplusParser_BuildAudioConfig(const DABplusParser* parser, std::uint8_t* buffer, std::uint8_t* surround);
std::int32_t DABplusParser_GetSampleRate(const DABplusParser* parser);
const DABplusParserHeader* DABplusParser_GetHeaderInfo(const DABplusParser* parser);
std::int32_t DABplusParser_Close(DABplusParser** parser);
std::int32_t DABplusParser_GetLibInfo(KsvLibInfo* records);

/// A Layer II header of a DAB sub-channel (48 or 24 kHz).
struct Mp2HeaderInfo {
    bool valid;
    std::int32_t sampleRate;
    std::int32_t bitRateKbps;
    std::int32_t frameBytes;
    std::int32_t channels;
};
/// Sync word, Layer II, 48 or 24 kHz and a usable bit-rate index in the 4 header bytes.
bool DABplusParser_CheckMp2Header(const std::uint8_t* bytes);
Mp2HeaderInfo DABplusParser_ReadMp2Header(const std::uint8_t* bytes);
/// 0 the same header; 1 a different valid one; -1 an invalid one.
int DABplusParser_CompareMp2Header(const std::uint8_t* stored, const std::uint8_t* frame);
/// The AudioSpecificConfig for a superframe header byte; returns its length (2 or 4).
int DABplusParser_MakeAudioSpecificConfig(int headerByte, std::uint8_t* buffer);
