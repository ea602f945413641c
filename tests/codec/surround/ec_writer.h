#pragma once

// Test-side encoder of EcDataPair (ISO/IEC 23003-1), driven by the code listings in tests/data/surround/*.tsv.

#include <array>
#include <vector>

#include "mps_writer.h"

namespace mpstest {

enum class Scheme { Pcm, Pilot1D, Pilot2DFreq, Pilot2DTime, Huff1D, Huff2DFreq, Huff2DTime };

struct EcCase {
    int type = 0; ///< 0 CLD, 1 ICC, 2 CPC
    bool coarse = false;
    int bands = 1;
    bool pair = false;
    bool allowTime = true;
    Scheme scheme = Scheme::Pcm;
    std::array<int, 2> direction{}; ///< 0 frequency, 1 time
    bool backwards = false;         ///< when the stream chooses
    std::vector<int> previous;      ///< index domain
    std::array<std::vector<int>, 2> values;
};

/// Writes the case; false when the scheme cannot code these values (a 2-D difference beyond every LAV).
bool writeEcDataPair(BitWriter& w, const EcCase& c);

/// Writes run-length reshape data for the indices.
void writeReshape(BitWriter& w, const std::vector<int>& indices);

} // namespace mpstest

namespace mpstest {

/// One coded set (or pair) of an EcData element: the header bits, then the EcDataPair.
struct EcRead {
    bool pair = false;
    int coarse = 0;
    int strideCode = 0;
    EcCase data; ///< its pair and coarse fields follow the header's
};

struct EcData {
    std::vector<int> modes; ///< per parameter set: 0 default, 1 keep, 2 interpolate, 3 read
    std::vector<EcRead> reads;
};

/// Writes the data modes and the coded sets of one EcData element.
bool writeEcData(BitWriter& w, const EcData& data);

} // namespace mpstest
