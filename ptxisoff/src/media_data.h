#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "ptxisoff/iso_stream.h"
#include "spool_file.h"

/// Where sample data goes while writing: the stream itself (mode 3) or a spool file (modes 2, 4).
class MediaData {
public:
    /// Spooling to a new temporary file.
    MediaData() : spool_(std::make_unique<SpoolFile>()) {}
    /// Straight to the stream, whose write position is position.
    MediaData(ISOGenericStream& stream, std::uint64_t position) : stream_(&stream), position_(position) {}

    std::uint64_t position() const { return spool_ ? spool_->size() : position_; }
    std::uint64_t dataSize() const { return spool_ ? spool_->size() : position_; }
    SpoolFile* spool() const { return spool_.get(); }

    /// Writes the bytes; the number written (fewer on failure).
    std::size_t write(std::span<const std::uint8_t> bytes);

private:
    std::unique_ptr<SpoolFile> spool_;
    ISOGenericStream* stream_ = nullptr;
    std::uint64_t position_ = 0;
};

/// Writes all bytes to the stream in pieces; false on a short write.
bool writeToStream(ISOGenericStream& stream, std::span<const std::uint8_t> bytes);
