#pragma once

// Filter tables of the MPEG Surround decorrelators (ISO/IEC 23003-1); generated into decorrelator_tables.cpp by
// tables/make_decorrelator.py.

#include <cstdint>

inline constexpr int kMpsDecorrelatorSets = 5;
inline constexpr int kMpsDecorrelatorRegions = 4;
inline constexpr int kMpsDecorrelatorMaxLength = 21;
inline constexpr int kMpsSparseBands = 14;

extern const std::int16_t kMpsDecorrelatorCoeffs[kMpsDecorrelatorSets][kMpsDecorrelatorRegions]
                                                [kMpsDecorrelatorMaxLength];
extern const std::int16_t kMpsDecorrelatorSparseNum[kMpsSparseBands][8][2];
extern const std::int16_t kMpsDecorrelatorSparseDen[kMpsSparseBands][8][2];
