#pragma once

// Tables of the Layer II decoder (ISO/IEC 11172-3, ISO/IEC 13818-3), written out in layer2_tables.cpp.

#include <cstdint>

struct Layer2QuantClass {
    std::int32_t steps;
    std::int32_t grouped;      ///< 1 for 3, 5 and 9 steps: three values in one codeword
    std::int32_t codewordBits; ///< bits of one codeword
    std::int32_t sampleBits;   ///< bits of one value after ungrouping
    std::int32_t c;            ///< C / 2 in Q31
    std::int32_t d;            ///< D / 2 in Q31
};

struct Layer2AllocRow {
    std::int32_t nbal;       ///< width of the allocation field
    std::int8_t classes[16]; ///< class index by allocation value; -1 for 0 and values that do not fit
};

inline constexpr int kLayer2QuantClassCount = 17;
extern const Layer2QuantClass kLayer2QuantClasses[kLayer2QuantClassCount];
extern const Layer2AllocRow kLayer2AllocA[27];
extern const Layer2AllocRow kLayer2AllocB[30];
extern const Layer2AllocRow kLayer2AllocC[8];
extern const Layer2AllocRow kLayer2AllocD[12];
extern const Layer2AllocRow kLayer2AllocLSF[30];
/// [two channels][44100, 48000, 32000][bit-rate index]: 1 A, 2 B, 3 C, 4 D, 0 none.
extern const std::int8_t kLayer2TableChoice[2][3][16];
extern const std::int32_t kLayer2SynthesisWindow65536[512];
