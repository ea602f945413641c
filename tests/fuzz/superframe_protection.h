#pragma once

// Makes the protection of DAB+ superframes right (AU CRCs, Fire code, RS(120,110) parity), so that a fuzz target
// reaches the access units and what they carry.

#include <cstdint>
#include <vector>

#include "dabplus/fire_code.h"
#include "ksv/rs_codec.h"
#include "superframe.h"

namespace fuzz {

/// The AU starts that the header of the superframe gives, with the end of the audio bytes last.
inline std::vector<int> auStarts(const std::uint8_t* sf, int n)
{
    static constexpr int kFirstStart[7] = {0, 0, 5, 6, 8, 0, 11};
    const int count = DABplusParser_AuCount(sf[2]);
    if (count <= 0 || count > 6)
        return {};
    std::vector<int> starts{kFirstStart[count]};
    for (int k = 1; k < count; ++k) {
        const int bit = 24 + 12 * (k - 1);
        const int value =
            bit % 8 == 0 ? (sf[bit / 8] << 4 | sf[bit / 8 + 1] >> 4) : ((sf[bit / 8] & 0x0F) << 8 | sf[bit / 8 + 1]);
        starts.push_back(value);
    }
    starts.push_back(kRsDataBytes * n);
    return starts;
}

/// Makes the AU CRCs, the Fire code and the RS parity of one superframe right.
inline void protect(std::uint8_t* sf, int n, const KsvRsCodec& codec)
{
    const std::vector<int> starts = auStarts(sf, n);
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const int length = starts[k + 1] - starts[k] - 2;
        if (starts[k] < starts[0] || length < 0 || starts[k + 1] > kRsDataBytes * n)
            continue;
        const std::uint16_t crc = DABplusParser_ComputeAuCrc(sf + starts[k], length);
        sf[starts[k] + length] = static_cast<std::uint8_t>(crc >> 8);
        sf[starts[k] + length + 1] = static_cast<std::uint8_t>(crc);
    }
    const std::uint16_t fire = DABplusParser_FirecodeCompute(sf);
    sf[0] = static_cast<std::uint8_t>(fire >> 8);
    sf[1] = static_cast<std::uint8_t>(fire);
    for (int j = 0; j < n; ++j) {
        std::uint8_t message[kRsPaddingBytes + kRsDataBytes] = {};
        for (int i = 0; i < kRsDataBytes; ++i)
            message[kRsPaddingBytes + i] = sf[j + i * n];
        std::uint8_t parity[kRsCodewordBytes - kRsDataBytes];
        KsvTools_RsEncode(&codec, message, parity);
        for (int i = 0; i < kRsCodewordBytes - kRsDataBytes; ++i)
            sf[j + (kRsDataBytes + i) * n] = parity[i];
    }
}

/// Protects every whole superframe of 120 x n bytes in `bytes`, from the first byte on.
inline void protectSuperframes(std::vector<std::uint8_t>& bytes, int n)
{
    static const KsvRsCodec codec = [] {
        KsvRsCodec made;
        KsvTools_RsCreate(&made, 8, 0x11D, 0, 1, kRsCodewordBytes - kRsDataBytes, 0);
        return made;
    }();
    const auto superframe = static_cast<std::size_t>(kRsCodewordBytes * n);
    for (std::size_t at = 0; at + superframe <= bytes.size(); at += superframe)
        protect(bytes.data() + at, n, codec);
}

} // namespace fuzz
