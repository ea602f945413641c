#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ptxisoff/iso_exception.h"

/// Collects boxes big-endian in memory. begin/end bracket a box; end writes its size, so a box's
/// size is always the number of bytes it wrote.
class BoxWriter {
public:
    void u8(std::uint32_t v) { out_.push_back(std::uint8_t(v)); }
    void u16(std::uint32_t v)
    {
        u8(v >> 8);
        u8(v);
    }
    void u24(std::uint32_t v)
    {
        u8(v >> 16);
        u16(v);
    }
    void u32(std::uint32_t v)
    {
        u16(v >> 16);
        u16(v);
    }
    void u64(std::uint64_t v)
    {
        u32(std::uint32_t(v >> 32));
        u32(std::uint32_t(v));
    }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

    void begin(std::uint32_t type)
    {
        open_.push_back(out_.size());
        u32(0);
        u32(type);
    }
    void beginFull(std::uint32_t type, std::uint8_t version, std::uint32_t flags)
    {
        begin(type);
        u8(version);
        u24(flags);
    }
    void end()
    {
        const std::size_t start = open_.back();
        open_.pop_back();
        const std::uint64_t size = out_.size() - start;
        if (size > 0xFFFFFFFFu)
            ISO_THROW(kISOWriteMismatch);
        for (int i = 0; i < 4; ++i)
            out_[start + std::size_t(i)] = std::uint8_t(size >> (24 - 8 * i));
    }

    std::size_t size() const { return out_.size(); }
    const std::vector<std::uint8_t>& data() const { return out_; }
    std::vector<std::uint8_t>& data() { return out_; }
    void clear() { out_.clear(); }

private:
    std::vector<std::uint8_t> out_;
    std::vector<std::size_t> open_;
};
