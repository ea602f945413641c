#pragma once

#include <cstdint>

/// The file (or memory) that a movie reads or writes; implemented by the application, which owns it
/// and keeps it alive until ISOMovie_Release has returned.
class ISOGenericStream {
public:
    virtual ~ISOGenericStream() = default;
    virtual std::uint64_t GetSize() = 0;
    virtual std::uint64_t GetPosition() = 0;
    /// Moves to an absolute position; false when that failed.
    virtual bool Seek(std::uint64_t position) = 0;
    /// Reads up to length bytes; the number read, 0 at the end (negative values count as 0).
    virtual std::int32_t Read(std::uint32_t length, std::uint8_t* buffer) = 0;
    /// Writes length bytes; the number written (a smaller one is a failed write).
    virtual std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) = 0;
};
