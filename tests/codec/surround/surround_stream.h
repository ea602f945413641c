#pragma once

// A DAB+ sub-channel with MPEG Surround side information added: every access unit of a recording is led by a
// fill element that carries a surround payload (ISO/IEC 14496-3 fill element, extension type 12), and the access
// units are framed again into superframes (ETSI TS 102 563: AU table, AU CRCs, Fire code, RS(120,110) parity).
// Written from those standards for the tests and the benchmark, apart from the decoders.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "dabplus/fire_code.h"
#include "ksv/rs_codec.h"
#include "support/eti.h"

namespace mpstest {

class StreamBits {
public:
    void put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (count_ % 8));
            ++count_;
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

struct SurroundSubChannel {
    std::vector<std::uint8_t> bytes;
    int n = 0; ///< superframe size in units of 120 bytes (the sub-channel's bit rate / 8 kbit/s)
};

/// payload: a surround payload as the surround decoder takes it (type byte with its low 4 bits used, then bytes).
inline std::vector<std::uint8_t> withFillElement(std::span<const std::uint8_t> au,
                                                 const std::vector<std::uint8_t>& payload)
{
    StreamBits w;
    const auto count = static_cast<std::uint32_t>(payload.size());
    w.put(6, 3); // ID_FIL
    if (count < 15) {
        w.put(count, 4);
    } else {
        w.put(15, 4);
        w.put(count - 14, 8);
    }
    w.put(12, 4);               // EXT_SAC_DATA
    w.put(payload[0] & 0xF, 4); // ancType, ancStart, ancStop
    for (std::size_t i = 1; i < payload.size(); ++i)
        w.put(payload[i], 8);
    for (std::uint8_t b : au)
        w.put(b, 8);
    return w.bytes();
}

/// Every superframe of sub (n0 x 120 bytes each) again, each access unit with the payload in front and the
/// header announcing a 5.1 surround configuration; the superframes grow to the n that holds them.
inline SurroundSubChannel addSurround(std::span<const std::uint8_t> sub, int n0,
                                      const std::vector<std::uint8_t>& payload)
{
    const std::size_t size0 = 120 * static_cast<std::size_t>(n0);
    std::vector<std::vector<std::vector<std::uint8_t>>> superframes;
    std::vector<std::uint8_t> headers;
    std::size_t largest = 0;
    for (std::size_t base = 0; base + size0 <= sub.size(); base += size0) {
        const std::uint8_t* s = sub.data() + base;
        const int dacRate = (s[2] >> 6) & 1;
        const int sbr = (s[2] >> 5) & 1;
        const int count = dacRate != 0 ? (sbr != 0 ? 3 : 6) : (sbr != 0 ? 2 : 4);
        std::vector<std::size_t> starts{static_cast<std::size_t>((24 + 12 * (count - 1) + 7) / 8)};
        for (int i = 1; i < count; ++i) {
            const int bit = 24 + 12 * (i - 1);
            starts.push_back(static_cast<std::size_t>(((s[bit / 8] << 8) | s[bit / 8 + 1]) >> (4 - bit % 8) & 0xFFF));
        }
        starts.push_back(110 * static_cast<std::size_t>(n0));
        std::vector<std::vector<std::uint8_t>> aus;
        std::size_t bytes = starts[0];
        for (int i = 0; i < count; ++i) {
            if (starts[i + 1] < starts[i] + 2)
                throw std::runtime_error("bad access unit table");
            aus.push_back(withFillElement(std::span(s + starts[i], s + starts[i + 1] - 2), payload));
            bytes += aus.back().size() + 2;
        }
        largest = std::max(largest, bytes);
        superframes.push_back(std::move(aus));
        headers.push_back(static_cast<std::uint8_t>((s[2] & 0xF8) | 1)); // mpeg_surround_config: 5.1
    }
    SurroundSubChannel out;
    out.n = static_cast<int>((largest + 109) / 110);
    const int n = out.n;
    KsvRsCodec codec;
    KsvTools_RsCreate(&codec, 8, 0x11D, 0, 1, 10, 0);
    for (std::size_t f = 0; f < superframes.size(); ++f) {
        const auto& aus = superframes[f];
        std::vector<std::uint8_t> sf(static_cast<std::size_t>(120 * n), 0);
        sf[2] = headers[f];
        std::size_t at = static_cast<std::size_t>((24 + 12 * (aus.size() - 1) + 7) / 8);
        for (std::size_t k = 0; k < aus.size(); ++k) {
            if (k > 0) {
                const int bit = 24 + 12 * static_cast<int>(k - 1);
                const auto value = static_cast<unsigned>(at);
                if (bit % 8 == 0) {
                    sf[static_cast<std::size_t>(bit / 8)] = static_cast<std::uint8_t>(value >> 4);
                    sf[static_cast<std::size_t>(bit / 8 + 1)] |= static_cast<std::uint8_t>((value & 0xF) << 4);
                } else {
                    sf[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(value >> 8);
                    sf[static_cast<std::size_t>(bit / 8 + 1)] = static_cast<std::uint8_t>(value & 0xFF);
                }
            }
            // The last access unit runs to the end of the audio part.
            std::vector<std::uint8_t> au = aus[k];
            if (k + 1 == aus.size())
                au.resize(110 * static_cast<std::size_t>(n) - at - 2, 0);
            std::copy(au.begin(), au.end(), sf.begin() + static_cast<long>(at));
            const std::uint16_t crc = test::eti::crc16(au);
            sf[at + au.size()] = static_cast<std::uint8_t>(crc >> 8);
            sf[at + au.size() + 1] = static_cast<std::uint8_t>(crc & 0xFF);
            at += au.size() + 2;
        }
        const std::uint16_t fire = DABplusParser_FirecodeCompute(sf.data());
        sf[0] = static_cast<std::uint8_t>(fire >> 8);
        sf[1] = static_cast<std::uint8_t>(fire & 0xFF);
        for (int j = 0; j < n; ++j) {
            std::uint8_t message[245] = {};
            for (int i = 0; i < 110; ++i)
                message[135 + i] = sf[static_cast<std::size_t>(j + i * n)];
            std::uint8_t parity[10];
            KsvTools_RsEncode(&codec, message, parity);
            for (int i = 0; i < 10; ++i)
                sf[static_cast<std::size_t>(j + (110 + i) * n)] = parity[i];
        }
        out.bytes.insert(out.bytes.end(), sf.begin(), sf.end());
    }
    KsvTools_RsFree(&codec);
    return out;
}

} // namespace mpstest
