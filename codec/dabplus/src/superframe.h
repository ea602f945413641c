#pragma once

// Error protection of a DAB+ audio superframe (ETSI TS 102 563): the Fire code over the first 11 bytes, the
// Reed-Solomon code RS(120,110) over the whole superframe and the CRC of every access unit.

#include <cstdint>

#include "dabplus/dabplus_decoder.h"
#include "dabplus/fire_code.h"
#include "ksv/rs_codec.h"

inline constexpr int kSuperframeFrames = 5;
inline constexpr int kRsCodewordBytes = 120;
inline constexpr int kRsDataBytes = 110;
inline constexpr int kRsPaddingBytes = 135; // RS(120,110) is shortened from RS(255,245)
inline constexpr int kFirecodeBytes = 11;
inline constexpr int kMaxAus = 6;

/// Counters of the last unit (Layer II frame or superframe).
struct DABplusUnitRecord {
    std::int32_t unitParsed;
    std::int32_t unitOk;
    std::int32_t goodAusAfterFailedCorrection;
    std::int32_t allAusDelivered;
    std::int32_t auLoss[kMaxAus];
    std::int32_t rsOk;
    std::int32_t rsCodewords;
    std::int32_t rsTouched;
    std::int32_t rsCorrected;
    std::int32_t rsFailed;
    std::int32_t rsCorrectedSymbols;
    std::int32_t rsPaddingViolations;
    std::int32_t firecodeOk;
    std::int32_t firecodeCorrections;
    std::int32_t firecodeFailures;
    std::int32_t ausRecovered;
};

/// True when the AU's CRC (the two bytes after it) matches.
bool DABplusParser_CheckAuCrc(const std::uint8_t* au, int length);
/// The CRC of an AU as it is stored after it.
std::uint16_t DABplusParser_ComputeAuCrc(const std::uint8_t* au, int length);
/// AUs per superframe from the header byte; 0 for an unknown (negative) byte.
int DABplusParser_AuCount(int headerByte);

/// RS pass over the n codewords; corrected codewords, or minus the failed ones. Without writing back the
/// superframe is left as it is.
int DABplusParser_RsCorrectSuperframe(std::uint8_t* superframe, KsvRsCodec* codec, int n, bool writeBack,
                                      DABplusUnitRecord* unit);
/// Corrects and splits a superframe into the AU table; returns the good AUs. headerByte in/out.
int DABplusParser_SplitSuperframe(DABplusAUTable* table, std::uint8_t* superframe, KsvRsCodec* codec, int n,
                                  DABplusUnitRecord* unit, std::int16_t* headerByte);
