#pragma once

#include "dabdecoder/mot_decoder.h"

#include <cstdint>

// MOT header, parameter and directory parsing (ETSI EN 301 234, 6.1 to 6.3 and 7.2).

namespace dab {

constexpr std::uint32_t kMotHeaderCoreBytes = 7;
constexpr std::uint32_t kMotDirectoryHeaderBytes = 13;
constexpr int kMotMaxSegments = 200;
constexpr std::uint32_t kMotMaxSegmentSize = 8191;
/// A body larger than this can never complete: at most 200 segments of 8191 bytes.
constexpr std::uint32_t kMotMaxBodySize = kMotMaxSegments * kMotMaxSegmentSize;

/// Walks parameters in [data, data + length): f(id, value, valueLength) until f returns false.
/// Returns false when a parameter runs past the end.
template <typename F>
bool forEachMotParameter(const std::uint8_t* data, std::uint32_t length, F&& f)
{
    std::uint32_t at = 0;
    while (at < length) {
        const std::uint8_t pli = data[at] >> 6;
        const std::uint8_t id = data[at] & 0x3F;
        ++at;
        std::uint32_t size = 0;
        switch (pli) {
        case 0:
            break;
        case 1:
            size = 1;
            break;
        case 2:
            size = 4;
            break;
        default:
            if (at >= length)
                return false;
            if (data[at] & 0x80) {
                if (at + 1 >= length)
                    return false;
                size = static_cast<std::uint32_t>((data[at] & 0x7F) << 8 | data[at + 1]);
                at += 2;
            } else {
                size = data[at] & 0x7F;
                at += 1;
            }
            break;
        }
        if (size > length - at)
            return false;
        if (!f(id, data + at, size))
            return true;
        at += size;
    }
    return true;
}

/// Parses the MOT header at data (available bytes); status 0 or 1. permitOutdated is the default.
int parseMotHeader(const std::uint8_t* data, std::uint32_t available, std::uint8_t permitOutdated,
                   DABMOT_WLD_Header& header);

/// Parses the directory in dir.buffer[0, size); status 0 or 1.
int parseMotDirectory(DABMOT_WLD_Dir& dir, std::uint32_t size);

/// The directory entry at entry (transport id, header); status 0, 1 or 10 past DirectorySize.
int parseDirectoryEntry(const DABMOT_WLD_Dir& dir, const std::uint8_t* entry, DABMOT_WLD_Header& header,
                        const std::uint8_t** next);

} // namespace dab
