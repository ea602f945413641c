#pragma once

#include <cstdint>

namespace ZTV {

/// Results of checkFireCode.
enum FireCodeResult : int { FireCodeClean = 0, FireCodeCorrectable = 1, FireCodeUncorrectable = 2 };

/// The Fire code of an 11-byte DAB+ superframe header (ETSI TS 102 563, 5.2). Check-only: 0 clean, 1 a
/// correctable burst is present, 2 uncorrectable. Otherwise the burst is corrected in place and 1 means a
/// byte was changed.
int checkFireCode(std::uint8_t* header, bool checkOnly);

/// Position of the highest and of the lowest set bit; both 0 for 0 and 1.
int highestBit(std::uint32_t value);
int lowestBit(std::uint32_t value);

/// An MPEG-1 Layer II header at 48 kHz or an MPEG-2 Layer II header at 24 kHz (ISO/IEC 11172-3 and
/// ISO/IEC 13818-3, 2.4.1.3) with a frame of 1 to 1152 bytes. Reads 3 bytes.
bool isLayer2Header(const std::uint8_t* bytes);

/// Finds the start of a Layer II frame or of a DAB+ superframe (five logical frames). One object serves
/// every audio service, all on the stick callback thread.
class SuperframeChecker {
public:
    static SuperframeChecker& instance();

    /// True when data starts a Layer II frame, or a superframe whose Fire code, whose following
    /// superframe's Fire code and whose Reed-Solomon code are all clean, and which is not all zero bytes.
    /// A superframe start needs six logical frames of data.
    bool isSuperframeStart(const std::uint8_t* data, int length, int frameSize);

    /// The cache index of the superframe's RS(120,110) codec; -1 until the first test, or when the cache
    /// was full.
    int codecIndex();

private:
    int codecIndex_ = -1;
};

} // namespace ZTV
