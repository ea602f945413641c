#pragma once

// A small writer of Journaline broadcasts for the tests: NML objects, MSC data groups with their
// CRC, split pieces, tables of contents and fragments.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace jtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}
inline void append(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

/// CRC-16 of EN 300 401 (polynomial 0x1021, preset 0xFFFF, inverted), bit by bit.
inline std::uint16_t crc16(const Bytes& data, std::size_t length)
{
    unsigned crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= unsigned{data[i]} << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return static_cast<std::uint16_t>(~crc & 0xFFFF);
}

inline void appendCrc(Bytes& out)
{
    const std::uint16_t crc = crc16(out, out.size());
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    out.push_back(static_cast<std::uint8_t>(crc));
}

enum ObjectType { kMenu = 1, kPlain = 2, kTitleOnly = 3, kList = 4 };

inline Bytes object(std::uint16_t id, int type, const Bytes& body, int revision = 0, bool compressed = false)
{
    Bytes out{static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id),
              static_cast<std::uint8_t>(type << 5 | (compressed ? 8 : 0) | (revision & 7))};
    append(out, body);
    return out;
}

struct MenuItem {
    std::uint16_t id;
    std::string text;
};

inline Bytes menuBody(const std::string& title, const std::vector<MenuItem>& items)
{
    Bytes body{0x01};
    append(body, title);
    for (const MenuItem& item : items) {
        body.push_back(0x02);
        body.push_back(static_cast<std::uint8_t>(item.id >> 8));
        body.push_back(static_cast<std::uint8_t>(item.id));
        append(body, item.text);
    }
    return body;
}

inline Bytes plainBody(const Bytes& title, const Bytes& text)
{
    Bytes body{0x01};
    append(body, title);
    body.push_back(0x03);
    append(body, text);
    return body;
}

/// A data section: 0x1A, s, type, s bytes (continuations for longer data).
inline Bytes section(std::uint8_t type, const Bytes& data)
{
    Bytes out{0x1A, static_cast<std::uint8_t>(data.size()), type};
    append(out, data);
    return out;
}

inline Bytes dataGroup(int type, const Bytes& payload, int continuity = 0)
{
    Bytes out{static_cast<std::uint8_t>(0x40 | type), static_cast<std::uint8_t>(continuity << 4)};
    append(out, payload);
    appendCrc(out);
    return out;
}

inline Bytes objectGroup(const Bytes& obj)
{
    return dataGroup(0, obj);
}

/// The pieces of an object on split channel `channel` (its own CRC appended), `size` bytes a piece.
inline std::vector<Bytes> splitGroups(const Bytes& obj, int channel, std::size_t size)
{
    Bytes whole = obj;
    appendCrc(whole);
    std::vector<Bytes> groups;
    for (std::size_t at = 0, index = 0; at < whole.size(); at += size, ++index) {
        const bool first = at == 0, last = at + size >= whole.size();
        Bytes payload{static_cast<std::uint8_t>((first ? 0x80 : 0) | (last ? 0x40 : 0) | (index & 0x3F))};
        payload.insert(payload.end(), whole.begin() + at, whole.begin() + std::min(whole.size(), at + size));
        groups.push_back(dataGroup(8 + channel, payload));
    }
    return groups;
}

struct TocEntry {
    std::uint16_t id;
    std::uint8_t header;
};

inline Bytes tableOfContents(const std::vector<TocEntry>& entries, int segments = 0, int segment = 0,
                             std::uint16_t lowerBound = 0, std::uint16_t lifetime = 0)
{
    Bytes payload{0x54,
                  0x00,
                  static_cast<std::uint8_t>(segments),
                  static_cast<std::uint8_t>(segment),
                  static_cast<std::uint8_t>(lowerBound >> 8),
                  static_cast<std::uint8_t>(lowerBound),
                  0,
                  0,
                  static_cast<std::uint8_t>(lifetime >> 8),
                  static_cast<std::uint8_t>(lifetime),
                  3,
                  0,
                  0};
    for (const TocEntry& e : entries) {
        payload.push_back(static_cast<std::uint8_t>(e.id >> 8));
        payload.push_back(static_cast<std::uint8_t>(e.id));
        payload.push_back(e.header);
    }
    return dataGroup(6, payload);
}

/// The six objects and the special vectors of the demo broadcast, as complete data groups.
inline std::vector<Bytes> demoObjects()
{
    return {
        bytes({0x40, 0x00, 0x00, 0x00, 0x20, 0x01, 0x4E, 0x65, 0x77, 0x73, 0x02, 0x00, 0x01, 0x4F, 0x6E,
               0x65, 0x02, 0x00, 0x02, 0x54, 0x77, 0x6F, 0x02, 0x00, 0x03, 0x54, 0x61, 0x62, 0x96, 0xEA}),
        bytes({0x40, 0x00, 0x00, 0x01, 0x40, 0x01, 0x4F, 0x6E, 0x65, 0x03,
               0x61, 0x3C, 0x62, 0x10, 0x12, 0xC3, 0xA9, 0x13, 0x4B, 0xED}),
        bytes({0x40, 0x00, 0x00, 0x02, 0x60, 0x01, 0x54, 0x77, 0x6F, 0xD2, 0xF5}),
        bytes({0x40, 0x00, 0x00, 0x03, 0x80, 0x01, 0x54, 0x61, 0x62, 0x04, 0x61, 0x05, 0x62, 0x04, 0x63, 0x9D, 0x7C}),
        bytes({0x40, 0x00, 0x00, 0x04, 0x48, 0x08, 0x63, 0x8C, 0xCA, 0x2C, 0x60, 0x4E, 0x4C, 0xC2, 0x84, 0x00, 0x11,
               0x61}),
        bytes({0x40, 0x00, 0x00, 0x05, 0x40, 0x01, 0x47, 0x65, 0x6F, 0x03, 0x78,
               0x1A, 0x06, 0xB0, 0x44, 0x15, 0xB0, 0x08, 0x16, 0x50, 0xCA, 0x5D}),
    };
}

inline Bytes demoUpdateOf2()
{
    return bytes({0x40, 0x00, 0x00, 0x02, 0x61, 0x01, 0x4E, 0x65, 0x77, 0x0A, 0x2E});
}
inline Bytes demoContents01()
{
    return bytes({0x46, 0x00, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                  0x03, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x01, 0x40, 0xD1, 0x05});
}
inline std::vector<Bytes> demoSplit2()
{
    return {bytes({0x48, 0x00, 0x80, 0x00, 0x02, 0x60, 0x01, 0x17, 0xCB}),
            bytes({0x48, 0x10, 0x41, 0x54, 0x77, 0x6F, 0x64, 0x90, 0x42, 0x61})};
}

} // namespace jtest
