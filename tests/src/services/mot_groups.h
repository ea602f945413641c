#pragma once

// MOT data groups built here (ETSI EN 301 234; data groups of EN 300 401, 5.3.3) for the services' tests.
#include <QByteArray>

#include "dabdecoder/crc.h"

namespace test {

inline void put16(QByteArray& out, unsigned value)
{
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

/// A header parameter with a data-field length indicator (PLI 3, 7-bit length).
inline void putParameter(QByteArray& out, int id, const QByteArray& data)
{
    out += static_cast<char>(0xC0 | id);
    out += static_cast<char>(data.size());
    out += data;
}

/// The seven bytes of a MOT header core followed by its extension.
inline QByteArray motHeaderCore(quint32 bodySize, const QByteArray& extension, int contentType, int subType)
{
    const quint64 headerSize = 7 + static_cast<quint64>(extension.size());
    const quint64 core = (static_cast<quint64>(bodySize) << 28) | (headerSize << 15) |
                         (static_cast<quint64>(contentType) << 9) | static_cast<quint64>(subType);
    QByteArray out;
    for (int shift = 48; shift >= 0; shift -= 8)
        out += static_cast<char>((core >> shift) & 0xFF);
    return out + extension;
}

/// One data group carrying the whole payload as segment 0, with CRC.
inline QByteArray dataGroup(int type, quint16 transportId, const QByteArray& payload)
{
    QByteArray out;
    out += static_cast<char>(0x70 | type); // CRC, segment and user access flags
    out += '\0';
    put16(out, 0x8000);             // last segment, number 0
    out += static_cast<char>(0x12); // transport id flag, length 2
    put16(out, transportId);
    put16(out, static_cast<unsigned>(payload.size()));
    out += payload;
    const auto crc =
        Crc16Ccitt(reinterpret_cast<const std::uint8_t*>(out.constData()), static_cast<std::size_t>(out.size()));
    put16(out, crc);
    return out;
}

} // namespace test
